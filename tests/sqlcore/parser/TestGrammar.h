// The engine's own test grammar: a small SELECT language on the test scanner, with the ambiguities
// the order rules must settle, and a builder that renders the chosen reading as a bracketed string.
#pragma once

#include "TestScanner.h"
#include "sqlcore/parser/vqGrammar.h"
#include "sqlcore/parser/vqGrammarParser.h"

#include <vector>

namespace testlang {

struct Grammar
{
    TvqGrammar G;
    TvqRule Select, Query, SelectList, Item, TableList, Name, Expression, Term, Factor, Condition, CondTerm,
        CondFactor, TwoOptions, EmptyLoop;
    Grammar();
};

// The one shared instance (a grammar is read-only once finished, so threads share it).
const Grammar &TheGrammar();

// The test language builds no syntax tree: its tests go through Recognize and Replay directly.
class TestParser : public TvqGrammarParser
{
public:
    TestParser(TvqBaseScanner *Scanner) : TvqGrammarParser(TheGrammar().G, Scanner, nullptr) {}
    void RecognizeSelectStatement(TvqWayPointsList &L) override { Recognize(TheGrammar().Select, L); }
    void RecognizeSubSelect(TvqWayPointsList &L) override { Recognize(TheGrammar().Query, L); }
    void RecognizeObjectName(TvqWayPointsList &L) override { Recognize(TheGrammar().Name, L); }
    void RecognizeExpression(TvqWayPointsList &L) override { Recognize(TheGrammar().Expression, L); }
    void RecognizeSelectItem(TvqWayPointsList &L) override { Recognize(TheGrammar().SelectList, L); }
    void RecognizeSearchCondition(TvqWayPointsList &L) override { Recognize(TheGrammar().Condition, L); }
    void RecognizeFromObject(TvqWayPointsList &L) override { Recognize(TheGrammar().Name, L); }
    void RecognizeIdentifier(TvqWayPointsList &L) override { Recognize(TheGrammar().Name, L); }
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override { throw NoTree(); }
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override { throw NoTree(); }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override { throw NoTree(); }
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override { throw NoTree(); }
    std::unique_ptr<TastNode> BuildSelectItem() override { throw NoTree(); }
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override { throw NoTree(); }
    std::unique_ptr<TSQLFromSource> BuildFromObject() override { throw NoTree(); }
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override { throw NoTree(); }

private:
    static EvqGrammarError NoTree() { return EvqGrammarError("the test language builds no tree"); }
};

// A scanned text and a parser on it.
struct Parse
{
    TestScanner Scanner;
    TestParser Parser;
    explicit Parse(const QString &Text) : Parser(&Scanner) { Scanner.ScanText(Text); }
};

struct Outcome
{
    bool Accepted = false;
    int ErrorTokenIndex = -1;
    // Decisions of every surviving path, in list order (the root's own decision left out).
    std::vector<std::vector<int>> Paths;
};

// Recognises Text from Start, requires the end token, and collects every surviving path.
Outcome Recognize(const QString &Text, TvqRule Start, bool Filters = true, bool StrictConditions = true);

// Recognises and builds: the chosen reading rendered with brackets, or "error at N".
QString Render(const QString &Text, TvqRule Start, bool StrictConditions = true);

} // namespace testlang
