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
        CondFactor, TwoOptions, EmptyLoop, NestedLoops, Ident, PrefixedChain, PrefixedUnit;
    Grammar();
};

// The one shared instance (a grammar is read-only once finished, so threads share it).
const Grammar &TheGrammar();

// The test language builds no syntax tree: its tests go through Recognize and Replay directly.
class TestParser : public TvqGrammarParser
{
public:
    TestParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context = nullptr)
        : TvqGrammarParser(TheGrammar().G, Scanner, Context, StartRules())
    {
    }
    // A parser of another grammar, recognising only (through Recognize with its own rules).
    TestParser(const TvqGrammar &Grammar, TvqBaseScanner *Scanner)
        : TvqGrammarParser(Grammar, Scanner, nullptr, TvqStartRules{})
    {
    }
    static TvqStartRules StartRules()
    {
        const testlang::Grammar &g = TheGrammar();
        return TvqStartRules{g.Select,     g.Query,     g.Name, g.Expression,
                             g.SelectList, g.Condition, g.Name, g.Ident};
    }
    // The number of token kinds the parser holds a copy of.
    using TvqGrammarParser::KindsCount;
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override { throw NoTree(); }
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override { throw NoTree(); }
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override { throw NoTree(); }
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override { throw NoTree(); }
    std::unique_ptr<TastNode> BuildSelectItem() override { throw NoTree(); }
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override { throw NoTree(); }
    std::unique_ptr<TSQLFromSource> BuildFromObject() override { throw NoTree(); }
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override { throw NoTree(); }
    // The decisions a recognition moved off the path its paths share.
    const TvqDecisionLog &SharedDecisions() const { return FSharedDecisions; }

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
    // Entries into reused rules, a measure of the work done.
    int64_t ReusedRuleEntries = 0;
};

// Recognises Text from Start, requires the end token, and collects every surviving path. LogSharedPaths
// moves the shared path's decisions to the parser's log after every loop iteration.
Outcome Recognize(const QString &Text, TvqRule Start, bool Filters = true, bool StrictConditions = true,
                  bool ReuseRuleResults = true, bool LogSharedPaths = false);

// Recognises and builds: the chosen reading rendered with brackets, or "error at N". LongTextWays takes
// the ways of a long text at once: the shared path logged after every loop iteration, and the replay's
// events made as the builder reads them.
QString Render(const QString &Text, TvqRule Start, bool StrictConditions = true, bool LongTextWays = false);

} // namespace testlang
