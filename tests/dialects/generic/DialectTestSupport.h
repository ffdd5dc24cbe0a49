// What the generic dialects' tests share: tokens rendered as kind⟨text⟩, recognition alone over a
// grammar with the error token named, and parsing from a start symbol named in a corpus entry.
#pragma once

#include "sqlcore/parser/vqGrammar.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

class TvqBaseParser;
class TvqBaseScanner;
class TvqBaseSQLContext;
class TvqBaseSyntaxProvider;
class TastNode;
class TvqGrammarParser;
struct GenericGrammarRules;

// "kind⟨text⟩ ..." of every token, the end token last.
QString RenderTokens(const TvqBaseScanner &Scanner);
// "line:column ..." of every token.
QString TokenPositions(const TvqBaseScanner &Scanner);

// A provider's scanner and parser over a context of the provider, as a context makes them for a parse.
struct ProviderParser
{
    explicit ProviderParser(TvqBaseSyntaxProvider &Provider);
    ~ProviderParser();
    std::unique_ptr<TvqBaseSQLContext> Context;
    std::unique_ptr<TvqBaseScanner> Scanner;
    std::unique_ptr<TvqBaseParser> Base;
    // Base as the grammar parser it is; null when it is none.
    TvqGrammarParser *Parser = nullptr;
};

struct RecognizeResult
{
    bool Accepted = false;
    // The error token's text, with "#N" when it is not the first token of that text.
    QString ErrorAt;
    // Paths left at the end of the text.
    int Paths = 0;
    // The decisions of the first path, and the entries into reused rules (a measure of the work).
    std::vector<int32_t> Decisions;
    int64_t ReusedRuleEntries = 0;
};

// The start rule a corpus field names: select, subquery, object, expression, item, condition or
// criterion, from, name; invalid for anything else.
TvqRule StartRuleOf(const GenericGrammarRules &Grammar, const QString &Field);
// Recognition of the tokens of Scanner (already scanned) from Start, requiring the end token (of kind
// 0) after it; no tree is built.
RecognizeResult RecognizeTokens(const TvqGrammar &Grammar, TvqBaseScanner &Scanner, TvqRule Start,
                                bool Strict, bool LookaheadFilters = true, bool ReuseRuleResults = true);
// The same with a parser of the dialect's own (which may carry settings its grammar reads); the parser
// reads the tokens of Scanner.
RecognizeResult RecognizeWith(TvqGrammarParser &Parser, TvqBaseScanner &Scanner, TvqRule Start);
// A text, the rule it is read from, and the token it is refused at ("EOF" the end; "" where it reads).
struct RecognitionCase
{
    const char *Sql;
    TvqRule Start;
    const char *ErrorAt;
};
// Each text recognised once and in two recognitions (Recognize's TwoPasses): read or refused at its token
// both ways, and read alike.
void ExpectOneRecognitionAndTwoAlike(
    const std::vector<RecognitionCase> &Cases,
    const std::function<RecognizeResult(const QString &Text, TvqRule Start, bool TwoPasses)> &Recognize);
// The recognition ExpectOneRecognitionAndTwoAlike asks for: Text scanned by a Scanner and read strictly by
// a Parser made over it with the extra arguments Args.
template <class Scanner, class Parser, auto... Args>
RecognizeResult RecognizeStrictly(const QString &Text, TvqRule Start, bool TwoPasses)
{
    Scanner scanner;
    scanner.ScanText(Text);
    Parser parser(&scanner, Args...);
    parser.StrictConditions = true;
    parser.TwoPasses = TwoPasses;
    return RecognizeWith(parser, scanner, Start);
}
// Texts read one after another by one Parser (made as RecognizeStrictly makes it): each is read from Start
// in a first recognition, whatever the texts before it left behind.
template <class Scanner, class Parser, auto... Args>
void ExpectEachReadInAFirstRecognition(TvqRule Start, std::initializer_list<const char *> Texts)
{
    Scanner scanner;
    Parser parser(&scanner, Args...);
    for (const char *text : Texts) {
        scanner.ScanText(QString::fromLatin1(text));
        parser.ResetStatistics();
        EXPECT_TRUE(RecognizeWith(parser, scanner, Start).Accepted) << text;
        EXPECT_EQ(parser.SecondPasses(), 0) << text;
    }
}

// A SELECT of thousands of tokens that every generic dialect reads: prefix operators and nested brackets
// in the select list, NOT over nested OR and AND in WHERE.
QString LongExpressionStatement();
// The most live paths while Parser (reading its scanner's tokens) recognises them from Start up to the
// end token, and whether exactly one path is left.
int PeakLivePaths(TvqGrammarParser &Parser, TvqRule Start, bool &OnePathLeft);

// Parses Text from the start symbol Start names (as StartRuleOf); null when it does not parse.
std::unique_ptr<TastNode> ParseFrom(TvqBaseSQLContext &Context, const QString &Start, const QString &Text);
// The node's text from the context's default builder; "<null>" for none.
QString Regenerate(TvqBaseSQLContext &Context, TastNode *Node);
// Every identifier of the first text of each entry of the data files, and of the names read as
// expressions, says it needs no quotes exactly when the context says so (trees built without asking the
// context must agree with it); at least a hundred are checked.
void ExpectIdentifiersQuotedAsContext(TvqBaseSQLContext &Context, const QStringList &Files,
                                      const QStringList &Names);

// The pattern with each piece between "{" and "}" written Count times; empty when it has no piece or an
// unclosed one.
QString Repeated(const QString &Pattern, int Count);

// The corpus runs every generic dialect's tests make, each over a data file (see CorpusFile.h).
// "sql:" scans to "tokens:", its tokens standing at "at:" (line:column) when that is given.
void ExpectScannerCorpus(const QString &File,
                         const std::function<std::unique_ptr<TvqBaseScanner>()> &NewScanner);
// The first field names the start symbol (as StartRuleOf; "criterion" in criterion mode) and holds the
// text; then "ok:", or "error:" with the token the error is reported at (TEXT#N: its N-th occurrence).
void ExpectGrammarCorpus(
    const QString &File, const GenericGrammarRules &Grammar,
    const std::function<RecognizeResult(const QString &Text, TvqRule Start, bool Strict)> &Recognize);
// The same for a grammar of its own: StartOf gives the start rule of a field name (invalid when unknown).
void ExpectGrammarCorpus(
    const QString &File, const std::function<TvqRule(const QString &Field)> &StartOf,
    const std::function<RecognizeResult(const QString &Text, TvqRule Start, bool Strict)> &Recognize);
// The text each plain-text builder (the context's default one and a piped one) writes from Node parses
// from Start into a tree that says the same (CompareSyntaxTrees) and is written back unchanged; nothing for
// a null Node.
void ExpectMeaningKept(TvqBaseSQLContext &Context, const QString &Start, TastNode *Node,
                       const QString &Where);
// The text parses from the start symbol its field names into the tree dumped in "tree:", and keeps its
// meaning through the builders (ExpectMeaningKept).
void ExpectTreeCorpus(const QString &File, TvqBaseSQLContext &Context);
// The text comes back as "out:"; "out" parsed again comes back the same; the meaning is kept through the
// builders (ExpectMeaningKept). With "quoted:", the text under the preset that quotes every name is that
// one, and it reads back to the same text. An entry with "error:" instead of "out:" is refused with an
// EvqSQLError at the token of that text.
void ExpectRegeneratedCorpus(const QString &File, TvqBaseSQLContext &Context);
