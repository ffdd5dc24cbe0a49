#include "TestGrammar.h"
#include "sqlcore/parser/vqSQLError.h"

#include <QFile>
#include <QStringList>
#include <array>
#include <gtest/gtest.h>
#include <thread>

using namespace testlang;

namespace {
const Grammar &g()
{
    return TheGrammar();
}

using Paths = std::vector<std::vector<int>>;

// A dotted name whose parts before the last two may be empty, as SQL Server writes db..table, and a call
// through a dotted name:
//     list: item { "," item }; item: (0) name; (1) call
//     name: [ [ [ part "." ] part "." ] identifier "." ] identifier; part: (0) identifier | (1) nothing
//     call: { identifier "." } identifier "(" ")"
// With Guarded, each level of a name is tried only where a plain list with as many dots follows, and a
// call only where its name is followed by "(" or has more dots than a name can have.
struct DottedGrammar
{
    TvqGrammar G;
    TvqRule List, Name, Call;
    explicit DottedGrammar(bool Guarded)
    {
        List = G.Rule("list");
        Name = G.Rule("name");
        Call = G.Rule("call");
        const TvqGrammarExpr id = T(kIdent);
        const TvqGrammarExpr dot = T(kDot);
        const TvqGrammarExpr part = Alt({id, Nothing().If(TvqGuard::NextIn({kDot}))});
        auto level = [&](const TvqGrammarExpr &Body, int Dots) {
            return Opt(Guarded ? Body.If(TvqGuard::PlainListAtLeast(Dots, kDot, {kIdent})) : Body);
        };
        G.Define(Name, level(level(level(part + dot, 3) + part + dot, 2) + id + dot, 1) + id);
        G.Define(Call, Loop(id + dot) + id + T(kLParen) + T(kRParen));
        const TvqGrammarExpr call = N(Call);
        const TvqGrammarExpr item =
            Alt({N(Name), Guarded ? call.If(TvqGuard::PlainListEndsIn(3, kDot, {kIdent}, {kLParen})) : call});
        G.Define(List, item + Loop(T(kComma) + item));
        G.Start(List);
        G.Finish();
    }
};

struct GrammarOutcome
{
    Outcome Result;
    // The most way points the recognition held at once, and the most paths one list held.
    int64_t PeakWayPoints = 0;
    int PeakListSize = 0;
};

// Recognises Text from Start of a grammar of the test language (filters and reuse on or off together)
// and requires the end token.
GrammarOutcome RecognizeIn(const TvqGrammar &Grammar, TvqRule Start, const QString &Text, bool Filters)
{
    TestScanner scanner;
    scanner.ScanText(Text);
    TestParser parser(Grammar, &scanner);
    parser.UseLookaheadFilters = Filters;
    parser.ReuseRuleResults = Filters;
    TvqWayPointsList list;
    const int64_t before = TvqQBWayPointsCache::LiveCount();
    TvqQBWayPointsCache::ResetPeak();
    list.Add(NewWayPoint(nullptr, 0));
    parser.Recognize(Start, list);
    parser.Expect(list, kEnd);
    GrammarOutcome out;
    out.Result.Accepted = !list.IsEmpty();
    out.Result.ErrorTokenIndex = parser.ErrorTokenIndex();
    for (TvqWayPoint *head : list) {
        const std::vector<int32_t> decisions = WayPointDecisions(head);
        out.Result.Paths.emplace_back(decisions.begin() + 1, decisions.end());
    }
    out.PeakWayPoints = TvqQBWayPointsCache::PeakLiveCount() - before;
    out.PeakListSize = parser.PeakListSize();
    return out;
}

GrammarOutcome RecognizeDotted(const DottedGrammar &Grammar, const QString &Text, bool Filters)
{
    return RecognizeIn(Grammar.G, Grammar.List, Text, Filters);
}

// Recognises Text from Start with the lone-path stepper on or off and requires the end token; the paths
// keep every decision, so that the two readings can be compared whole.
Outcome RecognizeStepping(const TvqGrammar &Grammar, TvqRule Start, const QString &Text, bool Stepper)
{
    TestScanner scanner;
    scanner.ScanText(Text);
    TestParser parser(Grammar, &scanner);
    parser.LoneStepper = Stepper;
    TvqWayPointsList list;
    list.Add(NewWayPoint(nullptr, 0));
    parser.Recognize(Start, list);
    parser.Expect(list, kEnd);
    Outcome out;
    out.Accepted = !list.IsEmpty();
    out.ErrorTokenIndex = parser.ErrorTokenIndex();
    for (TvqWayPoint *head : list)
        out.Paths.push_back(WayPointDecisions(head));
    return out;
}

// A text for the stepper tests: whether it is accepted, and the error token's index where it is refused
// (not checked where negative).
struct SteppingCase
{
    const char *Text;
    bool Accepted;
    int ErrorAt = -1;
};

// Reads Text with the stepper and with the general code and checks that both read alike (paths,
// decisions, error position) and as expected: accepted or not, refused at ErrorAt where that is not
// negative. Returns the stepper's reading.
Outcome ExpectSteppingReadsAlike(const TvqGrammar &Grammar, TvqRule Start, const char *Text, bool Accepted,
                                 int ErrorAt = -1)
{
    const QString text = QLatin1String(Text);
    const Outcome on = RecognizeStepping(Grammar, Start, text, true);
    const Outcome off = RecognizeStepping(Grammar, Start, text, false);
    EXPECT_EQ(on.Accepted, Accepted) << Text;
    if (!Accepted && ErrorAt >= 0) {
        EXPECT_EQ(on.ErrorTokenIndex, ErrorAt) << Text;
    }
    EXPECT_EQ(on.Accepted, off.Accepted) << Text;
    EXPECT_EQ(on.ErrorTokenIndex, off.ErrorTokenIndex) << Text;
    EXPECT_EQ(on.Paths, off.Paths) << Text;
    return on;
}

// The test language's corpus: its texts, without blank lines and comments.
QStringList CorpusTexts()
{
    QStringList texts;
    QFile corpus(QStringLiteral(LUMORA_PARSER_TEST_DATA "/test_grammar_corpus.txt"));
    EXPECT_TRUE(corpus.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!corpus.atEnd()) {
        const QString line = QString::fromUtf8(corpus.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            texts << line;
    }
    return texts;
}
} // namespace

TEST(GrammarSets, FirstFollowAndNullableAreDerived)
{
    const TvqGrammar &G = g().G;
    EXPECT_EQ(G.FirstOf(g().Factor), TvqTokenKindSet({kLParen, kIdent, kInt, kString}));
    EXPECT_EQ(G.FirstOf(g().Name), TvqTokenKindSet({kIdent}));
    EXPECT_TRUE(G.IsNullable(g().TwoOptions));
    EXPECT_FALSE(G.IsNullable(g().Expression));
    // Through nullable parts: what follows an expression inside a select item includes the alias forms,
    // what follows the item list, and the end of a start symbol.
    const TvqTokenKindSet follow = G.FollowOf(g().Expression);
    for (int32_t k : {kAs, kIdent, kComma, kFrom, kWhere, kRParen, kEq, kAnd, kOr, kEnd})
        EXPECT_TRUE(follow.Contains(k)) << k;
    EXPECT_FALSE(follow.Contains(kPlus));
    EXPECT_FALSE(follow.Contains(kLParen));
}

TEST(GrammarChecks, MalformedGrammarsAreRejected)
{
    {
        TvqGrammar bad;
        TvqRule a = bad.Rule("a");
        TvqRule b = bad.Rule("b");
        bad.Define(a, Opt(T(kNot)) + N(b) + T(kInt));
        bad.Define(b, N(a) + T(kComma));
        EXPECT_THROW(bad.Finish(), EvqGrammarError);
    }
    {
        TvqGrammar undefined;
        undefined.Rule("never-defined");
        EXPECT_THROW(undefined.Finish(), EvqGrammarError);
    }
    {
        // Only start rules are entries: others have no end token in their FOLLOW set.
        Parse p("1");
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        EXPECT_THROW(p.Parser.Recognize(g().Factor, list), EvqGrammarError);
    }
}

TEST(GrammarRecognition, AcceptedTextsAndErrorPositions)
{
    struct Case
    {
        const char *Text;
        bool Accepted;
        int ErrorIndex; // ErrorTokenIndex when rejected
    } cases[] = {
        {"select a", true, 0},
        {"select a, b.c as x, 1 + 2 * 3 y from t, s.u where a = 1 and not b = 2 or (c = 3)", true, 0},
        {"select (select 1)", true, 0},
        {"from t", false, 0},                // wrong first token
        {"select a from t where", false, 5}, // fails at the end token
        {"select a, , b", false, 3},
        {"select a b c", false, 3},
        {"", false, 0},
        {"select 1 /* open", false, 2}, // the unclosed comment is an invalid token
    };
    for (const Case &c : cases) {
        const Outcome o = Recognize(c.Text, g().Select);
        EXPECT_EQ(o.Accepted, c.Accepted) << c.Text;
        if (!c.Accepted) {
            EXPECT_EQ(o.ErrorTokenIndex, c.ErrorIndex) << c.Text;
        }
    }
}

TEST(GrammarRecognition, OrderRulesFixTheReadingOfAmbiguousTexts)
{
    // Both readings of ((select 1)) survive; the parenthesised expression (alternative 0) comes first.
    const Outcome o = Recognize("((select 1))", g().Expression);
    ASSERT_TRUE(o.Accepted);
    EXPECT_EQ(o.Paths.size(), 2u);
    EXPECT_EQ(Render("((select 1))", g().Expression), "[{select 1}]");

    // [x] [x] on "x": the option that finished last decides, and a taken option comes first.
    const Outcome two = Recognize("x", g().TwoOptions);
    ASSERT_TRUE(two.Accepted);
    EXPECT_EQ(two.Paths, (Paths{{0, 1}, {1, 0}}));
}

TEST(GrammarRecognition, ALoopOfThreeIterationsRecordsOneOneOneZero)
{
    // The list loop's 1s stand before each further item and its 0 after the last.
    const Outcome list = Recognize("a, b, c, d", g().SelectList);
    ASSERT_TRUE(list.Accepted);
    // Per item: factor alternative 1, name option 0, term loop 0, expression loop 0, alias option 0.
    const std::vector<int> item{1, 0, 0, 0, 0};
    std::vector<int> expected = item;
    for (int i = 0; i < 3; ++i) {
        expected.push_back(1);
        expected.insert(expected.end(), item.begin(), item.end());
    }
    expected.push_back(0);
    EXPECT_EQ(list.Paths, (Paths{expected}));
}

TEST(GrammarRecognition, ALoopWhoseBodyMatchesEmptyEnds)
{
    const Outcome o = Recognize("a b c", g().EmptyLoop);
    ASSERT_TRUE(o.Accepted);
    // One reading per way of spreading the names over iterations is impossible: every iteration must
    // consume, so the one reading is three iterations taking their option, then the exit.
    EXPECT_EQ(o.Paths, (Paths{{1, 1, 1, 1, 1, 1, 0}}));
    const Outcome empty = Recognize("", g().EmptyLoop);
    EXPECT_EQ(empty.Paths, (Paths{{0}}));
}

TEST(GrammarRecognition, GuardsChangeTheLanguage)
{
    // "= 1" needs criterion mode; the NOT guard makes "not = 1" the negated comparison, not NOT of "= 1".
    EXPECT_FALSE(Recognize("= 1", g().Condition).Accepted);
    EXPECT_EQ(Recognize("= 1", g().Condition).ErrorTokenIndex, 0);
    EXPECT_EQ(Render("= 1", g().Condition, false), "_=1");
    EXPECT_EQ(Render("not = 1", g().Condition, false), "_<>1");
    EXPECT_EQ(Recognize("not = 1", g().Condition, true, false).Paths.size(), 1u);
    EXPECT_EQ(Render("not a = 1 and b = 2 or c = 3", g().Condition), "((not a=1 and b=2) or c=3)");
}

TEST(GrammarRecognition, TextGuardsIgnoreCase)
{
    // "x.y" and "X.y" are both dropped by a test for the text "x" (grammar text guards run through it);
    // other names pass.
    for (const char *text : {"x.y", "X.y", "abc.y"}) {
        Parse p(QString::fromLatin1(text));
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        const bool kept =
            p.Parser.DropIfNextTextIn(list, QStringList{QStringLiteral("q"), QStringLiteral("x")});
        EXPECT_EQ(kept, text[0] == 'a') << text;
        EXPECT_EQ(list.Count(), text[0] == 'a' ? 1 : 0) << text;
    }
}

TEST(GrammarRecognition, FiltersAndReuseChangeNeitherPathsNorOrderNorErrorPosition)
{
    // The lookahead filters and reused rule results only save work: switched off one at a time, they
    // leave the same paths, in the same order, and the same error position.
    int checked = 0;
    int64_t saved = 0;
    for (const QString &line : CorpusTexts()) {
        for (TvqRule start : {g().Select, g().Expression, g().Condition, g().TwoOptions, g().EmptyLoop})
            for (bool strict : {true, false}) {
                const Outcome on = Recognize(line, start, true, strict, true);
                for (bool filters : {false, true}) {
                    const Outcome off = Recognize(line, start, filters, strict, !filters);
                    EXPECT_EQ(on.Accepted, off.Accepted) << line.toStdString();
                    EXPECT_EQ(on.Paths, off.Paths) << line.toStdString();
                    EXPECT_EQ(on.ErrorTokenIndex, off.ErrorTokenIndex) << line.toStdString();
                    if (filters)
                        saved += off.ReusedRuleEntries - on.ReusedRuleEntries;
                }
                ++checked;
            }
    }
    EXPECT_GT(checked, 100);
    // The corpus has nested texts, where reuse saves work.
    EXPECT_GT(saved, 0);
}

TEST(GrammarRecognition, LoggingTheSharedPathChangesNeitherPathsNorReadingNorErrorPosition)
{
    // A long text's paths share most of their way, whose decisions the recogniser moves to the parser
    // as it goes. Moved after every loop iteration, they leave the same paths, the same reading built
    // and the same error position: the corpus, long lists and chains (the replay made a batch at a
    // time), empty loop iterations (a loop still running reads where its iteration started), reused
    // rule results grafted into the moved path, and texts failing late.
    QStringList texts = CorpusTexts();
    const QString list = QStringLiteral("select ") + QStringLiteral("a, ").repeated(300) +
                         QStringLiteral("b from t where ") + QStringLiteral("a = 1 and ").repeated(120) +
                         QStringLiteral("not (b = 2 or c = 3)");
    texts << list << list + QStringLiteral(" or") << QStringLiteral("x ").repeated(200)
          << QStringLiteral("x x x , x x , , x") << QStringLiteral("- a = ").repeated(6) + u'b'
          << QStringLiteral("- a = ").repeated(6) + u'='
          << QString(30, u'(') + QStringLiteral("a = 1") + QString(30, u')')
          << QStringLiteral("1 + 2 * 3 - ").repeated(100) + u'4';
    for (const QString &text : texts) {
        for (TvqRule start : {g().Select, g().Expression, g().Condition, g().TwoOptions, g().EmptyLoop,
                              g().NestedLoops, g().PrefixedChain}) {
            // Nested loops split a list of names in every way there is.
            if (start == g().NestedLoops && text.size() > 40)
                continue;
            const Outcome plain = Recognize(text, start);
            const Outcome logged = Recognize(text, start, true, true, true, true);
            EXPECT_EQ(plain.Accepted, logged.Accepted) << text.toStdString();
            EXPECT_EQ(plain.Paths, logged.Paths) << text.toStdString();
            EXPECT_EQ(plain.ErrorTokenIndex, logged.ErrorTokenIndex) << text.toStdString();
        }
        for (TvqRule start : {g().Select, g().Expression, g().Condition})
            EXPECT_EQ(Render(text, start), Render(text, start, true, true)) << text.toStdString();
    }
}

TEST(GrammarRecognition, PathsEnteringAtSeveralTokensKeepTheReadingBuilt)
{
    // "- a = - a = ... b": a "-" takes a whole chain, which may end at any "=", so the readings grow
    // exponentially and the rules are entered by paths standing at several tokens at once. Reusing the
    // rules' results there keeps the reading built (the first path) and the error position, leaves no
    // more paths than a run, and keeps the work polynomial.
    auto text = [](int Pieces) { return QStringLiteral("- a = ").repeated(Pieces) + u'b'; };
    for (int n = 1; n <= 5; ++n) {
        const Outcome on = Recognize(text(n), g().PrefixedChain);
        const Outcome off = Recognize(text(n), g().PrefixedChain, true, true, false);
        ASSERT_TRUE(on.Accepted && off.Accepted) << n;
        EXPECT_EQ(on.Paths.front(), off.Paths.front()) << n;
        EXPECT_LE(on.Paths.size(), off.Paths.size()) << n;
        const QString broken = text(n) + QStringLiteral(" = - =");
        EXPECT_EQ(Recognize(broken, g().PrefixedChain).ErrorTokenIndex,
                  Recognize(broken, g().PrefixedChain, true, true, false).ErrorTokenIndex)
            << n;
    }
    // Twice the pieces: the rule entries grow about four times (exponentially without the reuse).
    const int64_t work8 = Recognize(text(8), g().PrefixedChain).ReusedRuleEntries;
    const int64_t work16 = Recognize(text(16), g().PrefixedChain).ReusedRuleEntries;
    EXPECT_LE(work16, 8 * work8) << work8 << " -> " << work16;
}

TEST(GrammarRecognition, NestedTextsTakeWorkInProportionToTheirDepth)
{
    // "((((a = 1))))" as a condition: every "(" opens both a bracketed condition and a bracketed
    // expression, and each level used to run the bracketed expressions inside once more.
    auto nested = [](int Depth) {
        return QString(Depth, u'(') + QStringLiteral("a = 1") + QString(Depth, u')');
    };
    const Outcome d20 = Recognize(nested(20), g().Condition);
    const Outcome d40 = Recognize(nested(40), g().Condition);
    ASSERT_TRUE(d20.Accepted);
    ASSERT_TRUE(d40.Accepted);
    EXPECT_LE(d40.ReusedRuleEntries, d20.ReusedRuleEntries * 21 / 10);
    const Outcome off = Recognize(nested(8), g().Condition, true, true, false);
    const Outcome on = Recognize(nested(8), g().Condition);
    EXPECT_EQ(on.Paths, off.Paths);
    EXPECT_LT(on.ReusedRuleEntries, off.ReusedRuleEntries);
    // Failing inside, and past the end.
    for (const QString &text : {nested(12).replace(QStringLiteral("a ="), QStringLiteral("a + =")),
                                nested(12) + u')', nested(12).chopped(1)}) {
        const Outcome bad = Recognize(text, g().Condition);
        const Outcome badOff = Recognize(text, g().Condition, true, true, false);
        EXPECT_FALSE(bad.Accepted) << text.toStdString();
        EXPECT_EQ(bad.ErrorTokenIndex, badOff.ErrorTokenIndex) << text.toStdString();
    }
}

TEST(GrammarRecognition, LoneStepperChangesNeitherPathsNorErrorsNorNesting)
{
    // A lone path steps through runs worked out per element and next kind; switched off, every element
    // runs through the general code. Both leave the same paths in the same order (every decision), the
    // same error position, the same nesting error and the same work in reused rules: over the corpus,
    // long lists and chains, nestings around the limit, with reuse and strict conditions on and off, and
    // with the shared path logged after every loop iteration (the stepper iterates loops in place).
    QStringList texts = CorpusTexts();
    const QString list = QStringLiteral("select ") + QStringLiteral("a, ").repeated(40) +
                         QStringLiteral("b from t where ") + QStringLiteral("a = 1 and ").repeated(30) +
                         QStringLiteral("not (b = 2 or c = 3)");
    texts << list << list + QStringLiteral(" or") << QStringLiteral("x x x , x x , , x")
          << QStringLiteral("- a = ").repeated(6) + u'b'
          << QStringLiteral("1 + 2 * 3 - ").repeated(40) + u'4';
    for (int depth : {5, 12, 13, 14, 20})
        for (const QString &inner :
             {QStringLiteral("a = 1"), QStringLiteral("select a"), QStringLiteral("1 +")})
            texts << QString(depth, u'(') + inner + QString(depth, u')')
                  << QStringLiteral("select ") + QString(depth, u'(') + inner;
    struct Reading
    {
        Outcome Result;
        QString TooDeep;
    };
    const auto read = [](const QString &Text, TvqRule Start, bool Stepper, bool Strict, bool Reuse, int Limit,
                         bool Log = false) {
        Parse p(Text);
        if (Log)
            p.Parser.LogSharedPathAfter = 0;
        p.Parser.LoneStepper = Stepper;
        p.Parser.StrictConditions = Strict;
        p.Parser.ReuseRuleResults = Reuse;
        p.Parser.CheckReusedOrder = true;
        if (Limit > 0)
            p.Parser.MaxNestingDepth = Limit;
        Reading r;
        TvqWayPointsList paths;
        paths.Add(NewWayPoint(nullptr, 0));
        try {
            p.Parser.Recognize(Start, paths);
            p.Parser.Expect(paths, kEnd);
        } catch (const EvqSQLError &e) {
            r.TooDeep = QStringLiteral("too deep at %1").arg(e.TokenColumn());
            return r;
        }
        r.Result.Accepted = !paths.IsEmpty();
        r.Result.ErrorTokenIndex = p.Parser.ErrorTokenIndex();
        r.Result.ReusedRuleEntries = p.Parser.ReusedRuleEntries();
        for (TvqWayPoint *head : paths)
            r.Result.Paths.push_back(WayPointDecisions(head, &p.Parser.SharedDecisions()));
        return r;
    };
    int checked = 0;
    int tooDeep = 0;
    for (const QString &text : texts)
        for (TvqRule start : {g().Select, g().Expression, g().Condition, g().TwoOptions, g().EmptyLoop,
                              g().NestedLoops, g().PrefixedChain}) {
            if (start == g().NestedLoops && text.size() > 40)
                continue;
            for (int limit : {0, 30, 45, -1})
                for (bool strict : {true, false})
                    for (bool reuse : {true, false}) {
                        // Limit -1: no limit of its own, the shared path logged after every iteration.
                        const bool log = limit < 0;
                        const Reading on = read(text, start, true, strict, reuse, limit, log);
                        const Reading off = read(text, start, false, strict, reuse, limit, log);
                        const std::string where =
                            text.toStdString() + " (start " + std::to_string(start.Index) + ", limit " +
                            std::to_string(limit) + (strict ? ", strict" : "") + (reuse ? ", reuse)" : ")");
                        EXPECT_EQ(on.TooDeep.toStdString(), off.TooDeep.toStdString()) << where;
                        EXPECT_EQ(on.Result.Accepted, off.Result.Accepted) << where;
                        EXPECT_EQ(on.Result.Paths, off.Result.Paths) << where;
                        EXPECT_EQ(on.Result.ErrorTokenIndex, off.Result.ErrorTokenIndex) << where;
                        EXPECT_EQ(on.Result.ReusedRuleEntries, off.Result.ReusedRuleEntries) << where;
                        ++checked;
                        tooDeep += !off.TooDeep.isEmpty();
                    }
        }
    EXPECT_GT(checked, 1000);
    // Some of the nestings pass the lower limits.
    EXPECT_GT(tooDeep, 0);
}

TEST(GrammarRecognition, LoneStepperTakesTheAlternativeTheTokenAfterTheNextLeaves)
{
    // Alternatives that start alike and part at the token after the next: where that token leaves one,
    // the stepper goes on with it in place (its guards first), where it leaves several or none the
    // general code runs the choice. The paths, decisions and error positions are those of the general
    // code: one alternative left, one left whose guard then fails, two left, none left.
    TvqGrammar g;
    const TvqRule start = g.Rule("start");
    const TvqRule item = g.Rule("item");
    g.Define(item, Alt({T(kIdent) + T(kComma) + T(kInt),
                        (T(kIdent) + Alt({T(kIdent), T(kInt)})).If(TvqGuard::AheadNotIn(3, {kDot})),
                        T(kIdent) + T(kDot) + T(kIdent), T(kIdent) + T(kComma) + T(kIdent)}));
    g.Define(start, Loop(T(kLParen) + N(item) + T(kRParen)));
    g.Start(start);
    g.Finish();
    const SteppingCase cases[] = {
        {"(a b) (a . b) (a , 1) (a 1) (a , b)", true},
        {"(a 1 .)", false},
        {"(a , 1) (a b . c)", false},
        {"(a , b) (a , c) (a", false},
        {"(a)", false},
        {"(a b) (a , +)", false},
    };
    for (const auto &c : cases)
        ExpectSteppingReadsAlike(g, start, c.Text, c.Accepted);
}

TEST(GrammarRecognition, AnOptionGoesOnTheWayTheTokenAfterTheNextLeaves)
{
    // Where skipping an option and taking it both start with the next token, the token after it mostly
    // leaves one way, which then goes on alone (its guards still apply); the rest of the rule is read
    // through parts that can be empty, a rest that reaches a loop around the option or the rule's end
    // leaves both ways to run, and a way that ends after the next token goes on where what follows it
    // may take the token after. The stepper and the general code read alike.
    TvqGrammar g;
    const TvqRule start = g.Rule("start");
    const TvqRule paren = g.Rule("paren");
    const TvqRule select = g.Rule("select");
    const TvqRule rest = g.Rule("rest");
    const TvqRule last = g.Rule("last");
    const TvqRule first = g.Rule("first");
    const TvqGrammarExpr id = T(kIdent);
    g.Define(paren, Opt((id + T(kDot)).If(TvqGuard::AheadNotIn(3, {kQuotedIdent}))) +
                        Alt({id, T(kQuotedIdent)}) + T(kComma));
    g.Define(select, Opt(id + T(kDot)) + Opt(id + id) + id + T(kFrom));
    g.Define(rest, id + Opt(id + T(kEq)));
    g.Define(last, Opt(id + T(kDot)) + id);
    g.Define(first, Opt(id) + id + T(kStar));
    g.Define(start,
             Loop(Alt({T(kLParen) + N(paren) + T(kRParen), T(kSelect) + N(select),
                       T(kWhere) + Loop(id + Opt(id + T(kDot))) + T(kAnd), T(kNot) + N(rest) + id,
                       T(kFrom) + N(last) + T(kComma), T(kAs) + N(last) + T(kDot) + id, T(kEq) + N(first)})));
    g.Start(start);
    g.Finish();
    const SteppingCase cases[] = {
        // Skipping alone goes on; taking alone; neither; taking alone, whose guard then fails.
        {"(x ,) (x . y ,) (x . \"y\" ,)", false, 12},
        {"(x . y ,) (x ,) (\"y\" ,)", true, 0},
        {"(x + ,)", false, 2},
        // Past an option that can be empty: x read by the second option or by the name after it.
        {"select x from select x y z from select x . y from select x . y z w from", true, 0},
        {"select x . from", false, 3},
        {"select x from select x y from", false, 6},
        // The rest reaches a loop around the option, or the rule's end.
        {"where a b c . d and where a and", true, 0},
        {"not a b = c not a b", true, 0},
        {"not a b = not a b", false, 4},
        // A way that ends after the next token: what follows the rule where it was entered, or what
        // follows the option, decides.
        {"from x , from x . y , as x . y . z as x . y", true, 0},
        {"from x . ,", false, 3},
        {"= x y * = x *", true, 0},
        {"= x * = x y z *", false, 6},
    };
    for (const auto &c : cases)
        ExpectSteppingReadsAlike(g, start, c.Text, c.Accepted, c.ErrorAt);
}

TEST(GrammarRecognition, LoneStepperLeavesOrIteratesALoopAsTheTokenAfterTheNextDecides)
{
    // Where leaving a loop and another iteration both start with the next token, at the loop's start or
    // after an iteration, the token after it mostly leaves one way, which the stepper takes in place (an
    // iteration's guards still apply). A rest that reaches a loop around, or a guard the two kinds do not
    // decide, leaves both ways to run; a way that ends after the next token goes on where what follows it
    // may take the token after; after an iteration, leaving applies no skip guards. The paths, decisions
    // and error positions are those of the general code, which runs both ways.
    TvqGrammar g;
    const TvqRule start = g.Rule("start");
    const TvqRule qualified = g.Rule("qualified");
    const TvqRule names = g.Rule("names");
    const TvqRule guarded = g.Rule("guarded");
    const TvqRule skipping = g.Rule("skipping");
    const TvqGrammarExpr id = T(kIdent);
    g.Define(qualified, Loop(id + T(kDot)) + id + T(kComma));
    g.Define(names, Loop(id + T(kComma)) + Opt(id));
    g.Define(guarded, Loop((id + T(kDot)).If(TvqGuard::AheadNotIn(3, {kInt}))) + id + Opt(T(kDot) + T(kInt)));
    g.Define(skipping,
             Loop(Alt({id, T(kInt)}) + T(kDot)).ElseIf(TvqGuard::NextNotIn({kIdent})) + id + T(kComma));
    g.Define(start, Loop(Alt({T(kLParen) + N(qualified) + T(kRParen), T(kFrom) + N(names) + T(kStar),
                              T(kNot) + N(names) + T(kComma) + T(kInt),
                              T(kWhere) + Loop(id + Loop(T(kDot) + id)) + T(kDot) + T(kStar),
                              T(kSelect) + N(guarded) + T(kStar), T(kEq) + N(skipping),
                              T(kAnd) + Loop(Alt({id, T(kInt)})) + Opt(id + T(kEq)) + T(kStar)})));
    g.Start(start);
    g.Finish();
    const SteppingCase cases[] = {
        // Leaving alone, an iteration alone (again after one), neither at the start or after one.
        {"(a ,) (a . b ,) (a . b . c ,)", true, 0},
        {"(a . ,)", false, 3},
        {"(a b ,)", false, 2},
        {"(a . b c ,)", false, 4},
        // Leaving reads the next token and ends the rule: what follows it where it was entered decides.
        {"from a , b * from a * from * from a , b , *", true, 0},
        {"not a , 1 not a , b , 1 not a , b , c , 1", true, 0},
        {"from a b *", false, 2},
        {"not a , b 1", false, 4},
        // The rest reaches a loop around the inner loop; a guard that reads the third token.
        {"where a . b . * where a . * where a . b c . *", true, 0},
        {"where a . b c", false, 5},
        {"select a . b * select a . 1 * select a . b . c . 1 *", true, 0},
        {"select a . 1 . *", false, 4},
        // Leaving before the first iteration has a guard, leaving after one none (also where the loop
        // began in place).
        {"= a . b , = a . b . c , = 1 . b , = 1 . a . b ,", true, 0},
        {"= a ,", false, 2},
        // An iteration that reads the next token alone goes on where the token after begins another.
        {"and a 1 * and a b = * and a *", true, 0},
        {"and a = 1 *", false, 3},
    };
    for (const auto &c : cases)
        ExpectSteppingReadsAlike(g, start, c.Text, c.Accepted, c.ErrorAt);
}

TEST(GrammarRecognition, LoneStepperGoesOnAfterATokenAsTheFramesOfItsRunDecide)
{
    // After its token, a run that entered sequences goes on with what their rests decide for the kind
    // after it: options and loops skipped through several levels, then the next element's run at its
    // own depth, or its guards first, or a choice of several alternatives or of none; a loop stepped in
    // place, or the frames of earlier runs, take over where the rests end. The paths, decisions and error
    // positions are those of the general code.
    TvqGrammar g;
    const TvqRule start = g.Rule("start");
    const TvqRule expr = g.Rule("expr");
    const TvqRule term = g.Rule("term");
    const TvqRule factor = g.Rule("factor");
    const TvqRule dot = g.Rule("dot");
    const TvqRule named = g.Rule("named");
    const TvqRule outer = g.Rule("outer");
    const TvqGrammarExpr id = T(kIdent);
    g.Define(factor, Alt({id + Opt(T(kDot) + id), T(kLParen) + N(expr) + T(kRParen), T(kInt)}));
    g.Define(dot, T(kDot));
    g.Define(named, Opt(T(kAs)) + Loop(T(kStar)) + id + Opt(T(kDot) + id));
    g.Define(outer, N(named) + Opt(T(kEq) + id));
    g.Define(term, N(factor) + Loop(T(kStar) + N(factor)));
    g.Define(expr, N(term) + Loop(T(kPlus) + N(term)));
    g.Define(start,
             Loop(Alt({T(kSelect) + N(expr) + Opt(T(kAs) + id) + T(kFrom) + id,
                       T(kWhere) + (id + id).If(TvqGuard::SecondNextNotIn({kDot})) + T(kAnd),
                       T(kNot) + Opt(T(kDot) + id).If(TvqGuard::NextNotIn({kInt})) + T(kComma),
                       T(kEq) + Loop(id + T(kDot)).ElseIf(TvqGuard::NextNotIn({kInt})) + id + T(kComma),
                       T(kOr) + Loop(id + Opt(T(kDot) + id)) + T(kStar),
                       T(kAnd) + Alt({id + id, id + T(kComma), T(kInt)}) + T(kStar),
                       N(dot) + id + Opt(T(kEq) + N(expr)) + T(kComma), T(kFrom) + N(outer) + T(kComma)})));
    g.Start(start);
    g.Finish();
    const SteppingCase cases[] = {
        // Skipped through the levels of an expression, at the end of its operands or inside brackets.
        {"select a from t select a . b + c * 2 as x from t select ( a + ( b ) ) * c from t", true, 0},
        {"select a as from t", false, 3},
        {"select ( a + b from t", false, 5},
        {"select a . from t", false, 3},
        // A guarded element after the token; a guarded option skipped after it.
        {"where a b and where x y and", true, 0},
        {"where a b . and", false, 3},
        {"where a . b and", false, 1},
        {"not , not . a , not , where a b and", true, 0},
        {"not 1 ,", false, 1},
        // Leaving a loop whose skip guards read the token after.
        {"= a . b , = b , = a . b . c ,", true, 0},
        {"= 1 ,", false, 1},
        // A loop stepped in place: an iteration's rests end before the next one.
        {"or a b . c d * or a *", true, 0},
        {"or a . * ", false, 3},
        // A choice where several alternatives or none begin with the kind after the token.
        {"and a b * and a , * and 1 * and a b * select a from b", true, 0},
        {"and + *", false, 1},
        {"and a + *", false, 2},
        // The token read one level down from the sequence that goes on after it.
        {". a , . a = ( b + 1 ) , . b = c * d ,", true, 0},
        {". ,", false, 1},
        {". a = ,", false, 3},
        // A run that ends before the kind it was made for (an option skipped first in a sequence) goes
        // on with what its frames do before that kind.
        {"from x , from as x , from * * x . y = z , from as * x = y ,", true, 0},
        {"from as ,", false, 2},
        {"from * ,", false, 2},
        {"from x . = y ,", false, 3},
    };
    for (const auto &c : cases)
        ExpectSteppingReadsAlike(g, start, c.Text, c.Accepted, c.ErrorAt);
    // The sequence after such a token goes on at its own level: the nesting limit refuses the same
    // brackets inside it, at the same token, with the stepper and without.
    const auto read = [&](const char *Text, int Limit, bool Stepper) {
        TestScanner scanner;
        scanner.ScanText(QLatin1String(Text));
        TestParser parser(g, &scanner);
        parser.LoneStepper = Stepper;
        parser.MaxNestingDepth = Limit;
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        try {
            parser.Recognize(start, list);
            parser.Expect(list, kEnd);
        } catch (const EvqSQLError &e) {
            return QStringLiteral("too deep at %1").arg(e.TokenColumn()).toStdString();
        }
        return std::string(list.IsEmpty() ? "refused" : "read");
    };
    int tooDeep = 0;
    for (int limit = 3; limit <= 16; ++limit)
        for (const char *text : {". a = ( ( b ) ) ,", ". a = ( ( ( ( b * ( c ) ) ) ) ) ,"}) {
            const std::string on = read(text, limit, true);
            EXPECT_EQ(on, read(text, limit, false)) << text << ", limit " << limit;
            tooDeep += on != "read";
        }
    EXPECT_GT(tooDeep, 0);
}

namespace {
// The test language, "?" read as a kind that no set of a grammar of its kinds holds (as a dialect's
// invalid token may be).
class FarKindScanner : public TestScanner
{
public:
    static constexpr int32_t kFar = 200;

protected:
    void NextToken(TvqToken &Token) override
    {
        TestScanner::NextToken(Token);
        if (Token.Text == QLatin1String("?"))
            Token.Kind = kFar;
    }
};
} // namespace

TEST(GrammarRecognition, LoneStepperRunsTheRestOfASequenceBeforeAKindNoSetHolds)
{
    // A run that read its token inside sequences, the last of them never pushed as a frame, meets a
    // kind after the token that no set holds: the rest of that sequence still runs, as in the general
    // code, instead of the path leaving it as if it were done. Recognize leaves the same paths (none
    // that skipped a required part) with the stepper and without.
    TvqGrammar g;
    const TvqRule start = g.Rule("start");
    const TvqRule outer = g.Rule("outer");
    const TvqRule inner = g.Rule("inner");
    const TvqGrammarExpr id = T(kIdent);
    g.Define(inner, id + T(kDot) + id);
    g.Define(outer, N(inner));
    g.Define(start, Alt({T(kSelect) + T(kFrom) + id, T(kWhere) + Opt(T(kAs)) + T(kComma), N(outer),
                         T(kAnd) + N(outer)}));
    g.Start(start);
    g.Finish();
    const auto read = [&](const char *Text, bool Stepper) {
        FarKindScanner scanner;
        scanner.ScanText(QLatin1String(Text));
        TestParser parser(g, &scanner);
        parser.LoneStepper = Stepper;
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        parser.Recognize(start, list);
        Outcome out;
        for (TvqWayPoint *head : list)
            out.Paths.push_back(WayPointDecisions(head));
        parser.Expect(list, kEnd);
        out.Accepted = !list.IsEmpty();
        out.ErrorTokenIndex = parser.ErrorTokenIndex();
        return out;
    };
    // The rest of the sequence a run began with, one with an option first, one whose token was read two
    // levels down, the same after a tail took the run on; and texts those rests read.
    for (const char *text : {"select ?", "where ?", "a ?", "and a ?", "select from t", "where as ,",
                             "where ,", "a . b", "and a . b"}) {
        const Outcome on = read(text, true);
        const Outcome off = read(text, false);
        EXPECT_EQ(on.Paths, off.Paths) << text;
        EXPECT_EQ(on.Accepted, off.Accepted) << text;
        EXPECT_EQ(on.ErrorTokenIndex, off.ErrorTokenIndex) << text;
    }
}

TEST(GrammarRecognition, LoneStepperMergesTheTiesOfAChoiceTheTokenAfterTheNextNarrows)
{
    // A choice that merges ties keeps one path per token its alternatives leave, also where the token
    // after the next leaves one alternative that ends at one token in two ways, or several alternatives
    // that end at one token; every text below then reads as one path. The stepper and the general code
    // read alike.
    TvqGrammar g;
    const TvqRule start = g.Rule("start");
    const TvqRule item = g.Rule("item");
    const TvqGrammarExpr id = T(kIdent);
    g.Define(item, Alt({id + Opt(id) + Opt(id), id + T(kDot) + id, id + T(kInt) + Opt(T(kInt)),
                        id + T(kInt) + Opt(T(kStar))})
                       .MergeTies());
    // (No loop around the choice: a loop too keeps one path per token an iteration leaves.)
    g.Define(start, T(kLParen) + N(item) + T(kRParen) + Opt(T(kComma) + N(start)));
    g.Start(start);
    g.Finish();
    const SteppingCase cases[] = {
        // One alternative left, ending in two ways at one token; one ending in one way.
        {"(a b) , (a . b) , (a b c) , (a b)", true, 0},
        {"(a b c d)", false, 4},
        // Two alternatives left, ending at one token; one of them going further.
        {"(a 1) , (a 1 *) , (a 1 2)", true, 0},
        {"(a 1 2 *)", false, 4},
    };
    for (const auto &c : cases) {
        const Outcome on = ExpectSteppingReadsAlike(g, start, c.Text, c.Accepted, c.ErrorAt);
        if (c.Accepted) {
            EXPECT_EQ(on.Paths.size(), 1u) << c.Text;
        }
    }
}

TEST(GrammarRecognition, ReusedResultsStopAtTheNestingLimitWhereARunWould)
{
    // Around the limit, a reused result whose run would pass it is run instead, so the error comes at
    // the same token as without reuse, and a text just inside the limit still parses.
    for (int depth = 1; depth <= 14; ++depth) {
        const QString text = QString(depth, u'(') + QStringLiteral("a = 1") + QString(depth, u')');
        for (int limit : {30, 45, 60}) {
            QString outcome[2];
            for (bool reuse : {false, true}) {
                Parse p(text);
                p.Parser.MaxNestingDepth = limit;
                p.Parser.ReuseRuleResults = reuse;
                TvqWayPointsList list;
                list.Add(NewWayPoint(nullptr, 0));
                try {
                    p.Parser.Recognize(g().Condition, list);
                    p.Parser.Expect(list, kEnd);
                    outcome[reuse] = list.IsEmpty() ? QStringLiteral("rejected") : QStringLiteral("accepted");
                } catch (const EvqSQLError &e) {
                    outcome[reuse] = QStringLiteral("too deep at %1").arg(e.TokenColumn());
                }
            }
            EXPECT_EQ(outcome[1].toStdString(), outcome[0].toStdString())
                << depth << " levels, limit " << limit;
        }
    }
}

TEST(GrammarRecognition, NestingPastTheLimitIsAnSQLErrorAtThatToken)
{
    QString text = "select ";
    for (int i = 0; i < 5000; ++i)
        text += "(";
    text += "1";
    for (int i = 0; i < 5000; ++i)
        text += ")";
    Parse p(text);
    p.Parser.MaxNestingDepth = 400;
    TvqWayPointsList list;
    list.Add(NewWayPoint(nullptr, 0));
    try {
        p.Parser.Recognize(g().Select, list);
        FAIL() << "no error";
    } catch (const EvqSQLError &e) {
        EXPECT_EQ(e.TokenText(), "(");
        EXPECT_GT(e.TokenColumn(), 8);
        EXPECT_LT(e.TokenColumn(), 400);
        EXPECT_TRUE(e.Message().startsWith("The statement is nested too deeply."));
    }
    // The working lists went back and the paths were freed on the way out.
    list.Clear();

    // The default limit keeps well inside the stack even on a thread with a small one.
    std::string message;
    std::thread worker([&] {
        Parse deep(text);
        TvqWayPointsList l;
        l.Add(NewWayPoint(nullptr, 0));
        try {
            deep.Parser.Recognize(g().Select, l);
        } catch (const EvqSQLError &e) {
            message = e.Message().toStdString();
        }
    });
    worker.join();
    EXPECT_NE(message.find("nested too deeply"), std::string::npos);
}

TEST(GrammarReplay, BuildersReadDecisionsAndTokensInOrder)
{
    struct Case
    {
        const char *Text;
        const char *Rendered;
    } cases[] = {
        {"1 + 2 * 3", "(1+(2*3))"},
        {"8 - 2 - 1", "((8-2)-1)"},
        {"(a)", "[a]"},
        {"((select x from t))", "[{select x from t}]"},
        {"(((select 1)))", "[[{select 1}]]"},
        {"t.a * 'x'", "(t.a*'x')"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Render(c.Text, g().Expression), c.Rendered) << c.Text;
    EXPECT_EQ(Render("select a x, b as y from s.t, u where a = 1", g().Select),
              "select a as x, b as y from s.t, u where a=1");
    EXPECT_EQ(Render("select a from", g().Select), "error at 3");
}

TEST(GrammarReplay, ALongTextIsBuiltFromDecisionsTheReplayGivesBackAsItReads)
{
    // Tens of thousands of tokens: the decisions fill several chunks of the parser's log, which the
    // replay gives back as it reads them, and the parser's copy of the token kinds goes before the
    // build. The reading built is the one a fold of the terms gives, made at once or a batch at a time;
    // a text failing at its end fails there both ways.
    const int n = 6000;
    const QString text = QStringLiteral("1 + 2 * 3 - ").repeated(n) + u'4';
    const QString expected = QString(2 * n, u'(') + u'1' + QStringLiteral("+(2*3))-1)").repeated(n - 1) +
                             QStringLiteral("+(2*3))-4)");
    EXPECT_EQ(Render(text, g().Expression), expected);
    EXPECT_EQ(Render(text, g().Expression, true, true), expected);
    const QString failing = text + QStringLiteral(" *");
    EXPECT_TRUE(Render(failing, g().Expression).startsWith(QStringLiteral("error at ")));
    EXPECT_EQ(Render(failing, g().Expression), Render(failing, g().Expression, true, true));
}

TEST(GrammarReplay, ABuilderThatDisagreesWithItsGrammarFailsAtOnce)
{
    Parse p("a + 1");
    TvqWayPointsList list;
    list.Add(NewWayPoint(nullptr, 0));
    p.Parser.Recognize(g().Expression, list);
    p.Parser.Expect(list, kEnd);
    ASSERT_FALSE(list.IsEmpty());
    p.Parser.BeginReplay(list.GetItem(0));
    p.Parser.NextDecision();
    TvqReplay r = p.Parser.Replay(g().Expression);
    r.Enter(g().Expression);
    EXPECT_THROW(r.Token(), EvqGrammarError); // the next event opens "term"
    EXPECT_THROW(r.Enter(g().Factor), EvqGrammarError);
    EXPECT_TRUE(r.AtEnter(g().Term));
    EXPECT_THROW(r.Finish(), EvqGrammarError);
}

TEST(GrammarRecognition, ConcurrentParsesAgree)
{
    const std::vector<QString> texts{
        "select a, b.c as x, 1 + 2 * 3 y from t, s.u where a = 1 and not b = 2 or (c = 3)",
        "select ((select 1)) from t", "select a from where", "select (1 + (2 * (3 - (4 / 5))))",
        "select x from t where (a = 1 or b = 2) and not (c = d)"};
    std::vector<QString> expected;
    for (const QString &t : texts)
        expected.push_back(Render(t, g().Select));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int n = 0; n < 4; ++n)
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i)
                for (std::size_t k = 0; k < texts.size(); ++k)
                    if (Render(texts[k], g().Select) != expected[k])
                        ++mismatches;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(GrammarRecognition, PlainListGuardsDropOnlyReadingsThatFailNoFurther)
{
    // Guarding each level of a dotted name by the dots of the plain list ahead, and a call by what
    // follows its name, leaves the readings,
    // their decisions and the error position as they were (empty parts and broken names included),
    // with fewer readings alive on plain names.
    const DottedGrammar plain(false);
    const DottedGrammar guarded(true);
    QFile corpus(QStringLiteral(LUMORA_PARSER_TEST_DATA "/dotted_names.txt"));
    ASSERT_TRUE(corpus.open(QIODevice::ReadOnly | QIODevice::Text));
    int checked = 0;
    int fewer = 0;
    while (!corpus.atEnd()) {
        const QString line = QString::fromUtf8(corpus.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const GrammarOutcome expected = RecognizeDotted(plain, line, true);
        for (bool filters : {true, false}) {
            const GrammarOutcome o = RecognizeDotted(guarded, line, filters);
            EXPECT_EQ(o.Result.Accepted, expected.Result.Accepted) << line.toStdString();
            EXPECT_EQ(o.Result.Paths, expected.Result.Paths) << line.toStdString();
            EXPECT_EQ(o.Result.ErrorTokenIndex, expected.Result.ErrorTokenIndex) << line.toStdString();
            if (filters && o.PeakWayPoints < expected.PeakWayPoints)
                ++fewer;
        }
        ++checked;
    }
    EXPECT_GT(checked, 20);
    EXPECT_GT(fewer, 5);
}

namespace {
// A column of up to three parts, after which methods may be called:
//     list: item { "," item }; item: column { "." identifier "(" ")" }
//     column: [ [ identifier "." ] identifier "." ] identifier
// With Guarded, the column of one part is read before a dot only where "(" follows the dotted name (or
// where it is no plain name of up to two dots): the separator among the guard's ends lets a name without
// a dot pass.
struct MethodGrammar
{
    TvqGrammar G;
    TvqRule List;
    explicit MethodGrammar(bool Guarded)
    {
        List = G.Rule("list");
        const TvqRule item = G.Rule("item");
        const TvqRule column = G.Rule("column");
        const TvqGrammarExpr id = T(kIdent);
        const TvqGrammarExpr dot = T(kDot);
        const TvqGrammarExpr qualifier = Opt(Opt(id + dot) + id + dot);
        G.Define(column,
                 (Guarded ? qualifier.ElseIf(TvqGuard::PlainListEndsIn(2, kDot, {kIdent}, {kDot, kLParen}))
                          : qualifier) +
                     id);
        G.Define(item, N(column) + Loop(dot + id + T(kLParen) + T(kRParen)));
        G.Define(List, N(item) + Loop(T(kComma) + N(item)));
        G.Start(List);
        G.Finish();
    }
};
} // namespace

TEST(GrammarRecognition, APlainListGuardWithItsSeparatorAmongTheEndsPassesANameWithoutOne)
{
    // The column of one part is dropped before a dotted name only where no method call follows it, and
    // the column of the whole name reads as far: the readings, their decisions and the error position
    // stay as without the guard (names without a dot, broken and too long names included), and fewer
    // way points live at once on qualified columns.
    const MethodGrammar plain(false);
    const MethodGrammar guarded(true);
    const QStringList texts = {"a",         "a, b",        "a.b",       "a.b, c.d", "a.b.c",     "a.b()",
                               "a.b().c()", "a.b.c()",     "a.b.c.d()", "a.b.c.d",  "a.b.c.d.e", "a.",
                               "a.b.",      "a..b",        "a.b(",      "a.(",      ".a",        "a.b c",
                               "a, b.c.d",  "a.b.c().d()", "a.b, c().d"};
    int fewer = 0;
    for (const QString &text : texts) {
        const GrammarOutcome expected = RecognizeIn(plain.G, plain.List, text, true);
        for (bool filters : {true, false}) {
            const GrammarOutcome o = RecognizeIn(guarded.G, guarded.List, text, filters);
            EXPECT_EQ(o.Result.Accepted, expected.Result.Accepted) << text.toStdString();
            EXPECT_EQ(o.Result.Paths, expected.Result.Paths) << text.toStdString();
            EXPECT_EQ(o.Result.ErrorTokenIndex, expected.Result.ErrorTokenIndex) << text.toStdString();
            if (filters && o.PeakWayPoints < expected.PeakWayPoints)
                ++fewer;
        }
    }
    EXPECT_GE(fewer, 5);
}

TEST(GrammarChecks, APlainListGuardNeedsACountAndASeparatorThatIsNoItem)
{
    EXPECT_THROW(TvqGuard::PlainListAtLeast(0, kDot, {kIdent}), EvqGrammarError);
    EXPECT_THROW(TvqGuard::PlainListAtLeast(1, kDot, {kIdent, kDot}), EvqGrammarError);
    EXPECT_THROW(TvqGuard::PlainListAtLeast(1, kEnd, {kIdent}), EvqGrammarError);
    EXPECT_THROW(TvqGuard::PlainListEndsIn(-1, kDot, {kIdent}, {kLParen}), EvqGrammarError);
    EXPECT_THROW(TvqGuard::PlainListEndsIn(1, kDot, {kIdent, kDot}, {kLParen}), EvqGrammarError);
}

namespace {
// Prefixed operands nested through a chain, and one rule in which a "." follows an expression, so that
// FOLLOW(expr) holds "." although no "." can follow an expression anywhere else:
//     list: (0) expr | (1) "(" frame ")"; frame: expr "." identifier
//     expr: operand { "+" operand }
//     operand: (0) "." expr, unless a "+" follows it; (1) name; name: identifier [ "." identifier ]
// In ". a.b + . a.b + ... c" every "a" may end its name before ".b", a reading only a frame could go on
// with.
struct OpenEndGrammar
{
    TvqGrammar G;
    TvqRule List, Expr;
    OpenEndGrammar()
    {
        List = G.Rule("list");
        Expr = G.Rule("expr");
        const TvqRule frame = G.Rule("frame");
        const TvqRule operand = G.Rule("operand");
        const TvqRule name = G.Rule("name");
        G.Define(List, Alt({N(Expr), T(kLParen) + N(frame) + T(kRParen)}));
        G.Define(frame, N(Expr) + T(kDot) + T(kIdent));
        G.Define(Expr, N(operand) + Loop(T(kPlus) + N(operand)));
        G.Define(operand, Alt({T(kDot) + N(Expr) + Nothing().If(TvqGuard::NextNotIn({kPlus})), N(name)}));
        G.Define(name, T(kIdent) + Opt(T(kDot) + T(kIdent)));
        G.Start(List);
        G.Finish();
    }
};

GrammarOutcome RecognizeOpenEnds(const QString &Text, bool Filters)
{
    static const OpenEndGrammar grammar;
    return RecognizeIn(grammar.G, grammar.List, Text, Filters);
}
} // namespace

TEST(GrammarRecognition, ReadingsThatOnlyAnotherRuleCouldContinueEndWhereTheyLeave)
{
    // A reading that leaves a name before a "." is dropped there unless a rule entered on its way lets a
    // "." follow (the frame): in a nesting, it climbed every level before failing, and each level carried
    // those of every level under it. The paths, their order and the error position stay as the filters
    // off leave them, and the live paths no longer grow with the nesting.
    auto chain = [](int Pieces) { return QStringLiteral(". a.b + ").repeated(Pieces) + u'c'; };
    for (const QString &text :
         {chain(3), chain(3) + QStringLiteral(" ."), QStringLiteral("( . a.b + c . d )"),
          QStringLiteral("( a . d )"), QStringLiteral("( . a . b )"), QStringLiteral("( . a.b + c )"),
          QStringLiteral(". a . b")}) {
        const GrammarOutcome on = RecognizeOpenEnds(text, true);
        const GrammarOutcome off = RecognizeOpenEnds(text, false);
        EXPECT_EQ(on.Result.Accepted, off.Result.Accepted) << text.toStdString();
        EXPECT_EQ(on.Result.Paths, off.Result.Paths) << text.toStdString();
        EXPECT_EQ(on.Result.ErrorTokenIndex, off.Result.ErrorTokenIndex) << text.toStdString();
    }
    EXPECT_TRUE(RecognizeOpenEnds(QStringLiteral("( . a.b + c . d )"), true).Result.Accepted);
    const GrammarOutcome shallow = RecognizeOpenEnds(chain(5), true);
    const GrammarOutcome deep = RecognizeOpenEnds(chain(40), true);
    ASSERT_TRUE(shallow.Result.Accepted && deep.Result.Accepted);
    EXPECT_EQ(deep.Result.Paths.size(), 1u);
    EXPECT_EQ(deep.PeakListSize, shallow.PeakListSize);
}

namespace {
// A bracket after "=" that holds a name reads both as an expression and as a name, so "a = (x)" has two
// readings that go on alike:
//     expr: term { AND term }; term: identifier [ "=" "(" ( (0) expr | (1) identifier ) ")" ]
struct TwoWayBracketGrammar
{
    TvqGrammar G;
    TvqRule Expr;
    TwoWayBracketGrammar()
    {
        Expr = G.Rule("expr");
        const TvqRule term = G.Rule("term");
        G.Define(Expr, N(term) + Loop(T(kAnd) + N(term)));
        G.Define(term, T(kIdent) + Opt(T(kEq) + T(kLParen) + Alt({N(Expr), T(kIdent)}) + T(kRParen)));
        G.Start(Expr);
        G.Finish();
    }
};
} // namespace

TEST(GrammarRecognition, ReadingsStandingAtOneTokenEnterAReusedRuleAsOne)
{
    // "a = (x) and a = (x) and ...": the two readings of each bracket stand at one token when the next
    // bracket's expression is entered, and went into it both, doubling at each term. Entered as one (the
    // first, the only one that can lead to the reading built), they grow by one per term. The reading
    // built and the error position stay as without reuse.
    static const TwoWayBracketGrammar grammar;
    auto chain = [](int Terms) { return QStringLiteral("a = (x) and ").repeated(Terms) + u'b'; };
    for (const QString &text :
         {chain(1), chain(6), chain(6) + QStringLiteral(" and"),
          chain(6).replace(QStringLiteral("(x) and b"), QStringLiteral("(x x) and b"))}) {
        const GrammarOutcome on = RecognizeIn(grammar.G, grammar.Expr, text, true);
        const GrammarOutcome off = RecognizeIn(grammar.G, grammar.Expr, text, false);
        EXPECT_EQ(on.Result.Accepted, off.Result.Accepted) << text.toStdString();
        if (on.Result.Accepted) {
            EXPECT_EQ(on.Result.Paths.front(), off.Result.Paths.front()) << text.toStdString();
        }
        EXPECT_EQ(on.Result.ErrorTokenIndex, off.Result.ErrorTokenIndex) << text.toStdString();
    }
    for (int terms : {8, 16, 32}) {
        const GrammarOutcome o = RecognizeIn(grammar.G, grammar.Expr, chain(terms), true);
        ASSERT_TRUE(o.Result.Accepted) << terms;
        EXPECT_LE(o.PeakListSize, terms + 1) << terms;
    }
}

namespace {
// Alternatives that share their first token and part at the second, nested, one of them guarded:
//     sum: value { "+" value }
//     value: (0) call | (1) name | (2) "(" value ")" | (3) "(" value "," value ")"
//            | (4) identifier (not before "(") "=" value | (5) [ not (skipped before "-") ] "-" integer
//            | (6) "-" (not two before ")" or ".") "." identifier
//            | (7) [ not (skipped before an integer) ] "/" integer | (8) "/" (not before ")" or ",") "/"
//            | (9) integer (before a list of integers with a comma) "," integer
//            | (10) integer (before a list of integers with at most one comma, then "*" or ")") "*"
//            | (11) string (before a list of strings with two commas) "*" | (12) string (not before ",")
//            string
//     call: name "(" [ value { "," value } ] ")"; name: identifier { "." identifier }
// With Unsure, each alternative of value has a guard on the text, which drops nothing but leaves none of
// them out before it runs.
struct SharedStartGrammar
{
    TvqGrammar G;
    TvqRule Sum;
    explicit SharedStartGrammar(bool Unsure)
    {
        Sum = G.Rule("sum");
        const TvqRule value = G.Rule("value");
        const TvqRule call = G.Rule("call");
        const TvqRule name = G.Rule("name");
        G.Define(Sum, N(value) + Loop(T(kPlus) + N(value)));
        G.Define(name, T(kIdent) + Loop(T(kDot) + T(kIdent)));
        G.Define(call, N(name) + T(kLParen) + Opt(N(value) + Loop(T(kComma) + N(value))) + T(kRParen));
        std::vector<TvqGrammarExpr> alternatives = {
            N(call),
            N(name),
            T(kLParen) + N(value) + T(kRParen),
            T(kLParen) + N(value) + T(kComma) + N(value) + T(kRParen),
            T(kIdent).If(TvqGuard::SecondNextNotIn({kLParen})) + T(kEq) + N(value),
            Opt(T(kNot)).ElseIf(TvqGuard::NextIn({kMinus})) + T(kMinus) + T(kInt),
            T(kMinus).If(TvqGuard::AheadNotIn(3, {kRParen, kDot})) + T(kDot) + T(kIdent),
            Opt(T(kNot)).ElseIf(TvqGuard::NextIn({kInt})) + T(kSlash) + T(kInt),
            T(kSlash).If(TvqGuard::SecondNextNotIn({kRParen, kComma})) + T(kSlash),
            T(kInt).If(TvqGuard::PlainListAtLeast(1, kComma, {kInt})) + T(kComma) + T(kInt),
            T(kInt).If(TvqGuard::PlainListEndsIn(1, kComma, {kInt}, {kStar, kRParen})) + T(kStar),
            T(kString).If(TvqGuard::PlainListAtLeast(2, kComma, {kString})) + T(kStar),
            T(kString).If(TvqGuard::SecondNextNotIn({kComma})) + T(kString)};
        if (Unsure)
            for (TvqGrammarExpr &a : alternatives)
                a = a.If(TvqGuard::NextTextNotIn({QStringLiteral("zzz")}));
        G.Define(value, Alt(alternatives));
        G.Start(Sum);
        G.Finish();
    }
};
} // namespace

TEST(GrammarRecognition, AlternativesLeftAtTheSecondTokenChangeNeitherPathsNorErrorsNorTheNestingLimit)
{
    // A choice enters only the alternatives that can take the token after the next one as well. The
    // paths, the error position, and where a text passes the nesting limit stay as when every
    // alternative runs, and as with the lookahead filters off inside the limit.
    static const SharedStartGrammar plain(false);
    static const SharedStartGrammar unsure(true);
    const QStringList texts = {
        "a",
        "a.b",
        "f()",
        "f(a, b.c)",
        "(a)",
        "(a, b)",
        "((a))",
        "((a, b))",
        "(((a.b)))",
        "a = b",
        "a = (b, c)",
        "a = f(b)",
        "a + (b",
        "a.",
        "f(",
        "((a,",
        "(a b)",
        "a.b.c(d)",
        "(((((a, b)))))",
        "a = a = a = b",
        "f(g(h(a = b)))",
        "(a = (b = (c, d)))",
        "a = ",
        "((((a",
        "a + b.c + f(d) + (e, (f))",
        "f(a)(b)",
        "a = f",
        "(a.b, c.d) + a = .",
        "- +",
        "a + - (",
        "-",
        "- 1",
        "- . b",
        "(- a)",
        "f(- 1, - . c, - d)",
        "((- ,",
        "not - 1",
        "not - a",
        "(- . a)",
        "- . )",
        "- .",
        "((- . a) + b = - 1)",
        "/ )",
        "/ 1",
        "not / 1",
        "/ /",
        "/ ,",
        "(/ ))",
        "a + / )",
        "- . a",
        "- . . a",
        "f(/ /, not / 2)",
        "1 , 2",
        "1 *",
        "1 )",
        "1 +",
        "1",
        "(1 *)",
        "f(1 , 2, 3 *)",
        "1 , 2 , 3",
        "1 , )",
        "(1 , 2 *)",
        "'x' , 'y' )",
        "'x' , 'y' , 'z'",
        "'x' 'y'",
        "'x' *",
    };
    auto outcome = [&](const SharedStartGrammar &Grammar, const QString &Text, int Limit, bool Filters) {
        TestScanner scanner;
        scanner.ScanText(Text);
        TestParser parser(Grammar.G, &scanner);
        parser.UseLookaheadFilters = Filters;
        parser.ReuseRuleResults = Filters;
        parser.MaxNestingDepth = Limit;
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        try {
            parser.Recognize(Grammar.Sum, list);
            parser.Expect(list, kEnd);
        } catch (const EvqSQLError &e) {
            return QStringLiteral("too deep at %1").arg(e.TokenColumn()).toStdString();
        }
        QString out = list.IsEmpty() ? QStringLiteral("error at %1").arg(parser.ErrorTokenIndex())
                                     : QStringLiteral("accepted");
        for (TvqWayPoint *head : list) {
            out += u';';
            for (int32_t d : WayPointDecisions(head))
                out += QString::number(d) + u' ';
        }
        return out.toStdString();
    };
    int tooDeep = 0;
    for (const QString &text : texts) {
        for (int limit : {2, 3, 4, 5, 6, 7, 9, 12}) {
            const std::string on = outcome(plain, text, limit, true);
            EXPECT_EQ(on, outcome(unsure, text, limit, true)) << text.toStdString() << ", limit " << limit;
            tooDeep += on.rfind("too deep", 0) == 0;
        }
        EXPECT_EQ(outcome(plain, text, 1500, true), outcome(plain, text, 1500, false)) << text.toStdString();
    }
    // The limits cut through the nestings.
    EXPECT_GT(tooDeep, 20);
}

namespace {
// Joins in which a word before the join word also stands as an alias, FROM standing for JOIN and WHERE for
// ON:
//     list: source { part }; source: (0) "(" list ")"; (1) identifier [ identifier ]
//     part: (0) "," source; (1) FROM source; (2) [ identifier ] FROM source [ part { part } ] WHERE
//     identifier
// "a x from b x from c ..." reads each x as an alias and as a join type, and at every FROM tries a nested
// join that waits for its WHERE. With Guarded, the nested parts are tried only where a WHERE comes later
// at their bracket depth, and a plain join only in a bracket group of fewer WHERE than FROM.
struct JoinGrammar
{
    TvqGrammar G;
    TvqRule List;
    explicit JoinGrammar(bool Guarded)
    {
        List = G.Rule("list");
        const TvqRule source = G.Rule("source");
        const TvqRule part = G.Rule("part");
        const TvqGrammarExpr nested = N(part) + Loop(N(part));
        G.Define(List, N(source) + Loop(N(part)));
        G.Define(source, Alt({T(kLParen) + N(List) + T(kRParen), T(kIdent) + Opt(T(kIdent))}));
        const TvqGrammarExpr plain = T(kFrom) + N(source);
        G.Define(
            part,
            Alt({T(kComma) + N(source),
                 Guarded ? plain.If(TvqGuard::FewerInGroup(kWhere, kFrom, kLParen, kRParen)) : plain,
                 Opt(T(kIdent)) + T(kFrom) + N(source) +
                     Opt(Guarded ? nested.If(TvqGuard::LaterAtSameDepth(kWhere, kLParen, kRParen)) : nested) +
                     T(kWhere) + T(kIdent)}));
        G.Start(List);
        G.Finish();
    }
};

struct JoinOutcome
{
    Outcome Result;
    int64_t SecondPasses = 0;
    bool TooDeep = false;
};

JoinOutcome RecognizeJoins(const JoinGrammar &Grammar, const QString &Text, bool TwoPasses,
                           bool Filters = true, int MaxNestingDepth = 60)
{
    TestScanner scanner;
    scanner.ScanText(Text);
    TestParser parser(Grammar.G, &scanner);
    parser.TwoPasses = TwoPasses;
    parser.UseLookaheadFilters = Filters;
    parser.ReuseRuleResults = Filters;
    parser.MaxNestingDepth = MaxNestingDepth;
    TvqWayPointsList list;
    list.Add(NewWayPoint(nullptr, 0));
    JoinOutcome out;
    try {
        parser.Recognize(Grammar.List, list);
    } catch (const EvqSQLError &e) {
        out.TooDeep = true;
        out.Result.ErrorTokenIndex = e.TokenPosition();
        return out;
    }
    parser.Expect(list, kEnd);
    out.Result.Accepted = !list.IsEmpty();
    out.Result.ErrorTokenIndex = parser.ErrorTokenIndex();
    for (TvqWayPoint *head : list) {
        const std::vector<int32_t> decisions = WayPointDecisions(head);
        out.Result.Paths.emplace_back(decisions.begin() + 1, decisions.end());
    }
    out.Result.ReusedRuleEntries = parser.ReusedRuleEntries();
    out.SecondPasses = parser.SecondPasses();
    return out;
}

QString JoinChain(int Joins, const QString &End = QString())
{
    return u'a' + QStringLiteral(" x from b").repeated(Joins) + End;
}
} // namespace

TEST(GrammarRecognition, GuardsOfAFirstPassKeepReadingsAndErrorPositions)
{
    // Two passes (the first dropping nested joins with no WHERE ahead at their depth, the second without
    // the guard where the first found nothing) leave the reading built, the error position and the
    // nesting error as one recognition without the guard, with filters and reuse on and off (and with
    // them off, every reading in its order).
    const JoinGrammar plain(false);
    const JoinGrammar guarded(true);
    const QString texts[] = {
        JoinChain(1),
        JoinChain(6),
        JoinChain(6, QStringLiteral(" where c")),
        JoinChain(4, QStringLiteral(" where c where c where c where c")),
        JoinChain(3, QStringLiteral(" where c where c where c where c")),
        JoinChain(3, QStringLiteral(" where")),
        JoinChain(4, QStringLiteral(" )")),
        JoinChain(4, QStringLiteral(" ( where c")),
        JoinChain(4, QStringLiteral(" ) where c")),
        QStringLiteral("a x from b x from (c x from d where e)"),
        QStringLiteral("a x from b x from (c x from d) where e"),
        QStringLiteral("a x from (b x from c x from d where e) where f"),
        QStringLiteral("(a x from b x from c) where d"),
        QStringLiteral("a x from b, c x from d where e"),
        QStringLiteral("a x from (b) where c x from d"),
        QStringLiteral("a x from b x from ((c)) where d"),
        QStringLiteral("a x from b x from ((c) where d"),
        QStringLiteral("a x from b x from (c)) where d"),
        // As many WHERE as FROM in a group, and one fewer.
        QStringLiteral("a x from b where c x from (d x from e where f) where g"),
        QStringLiteral("a x from b where c x from (d x from e) where g"),
        QStringLiteral("a x from b where c x from d where e x from f"),
        QStringLiteral("(a x from b where c) x from d where e"),
        QStringLiteral("a x from (b x from c where d"),
        QStringLiteral("a x from b) where c x from d where e"),
        // Refused where the first pass stops a token short of what the second reads, and where both
        // stop at one token that a reading could take after the one before it.
        QStringLiteral("a x x from b from"),
        QStringLiteral("a from b where c where"),
        // Nested deeper than the limit in the reading of the text.
        JoinChain(80, QStringLiteral(" where c").repeated(80)),
    };
    int secondPasses = 0;
    for (const QString &text : texts) {
        for (bool filters : {true, false}) {
            // Without reuse the readings of a long chain multiply.
            if (!filters && text.size() > 100)
                continue;
            const JoinOutcome once = RecognizeJoins(plain, text, true, filters);
            for (bool twoPasses : {true, false}) {
                const JoinOutcome o = RecognizeJoins(guarded, text, twoPasses, filters);
                const std::string what = text.toStdString() + (twoPasses ? " (two passes" : " (one pass") +
                                         (filters ? ", filters)" : ")");
                EXPECT_EQ(o.Result.Accepted, once.Result.Accepted) << what;
                // Reused results may merge other readings than a run would, never the one built.
                if (!filters) {
                    EXPECT_EQ(o.Result.Paths, once.Result.Paths) << what;
                } else if (o.Result.Accepted && once.Result.Accepted) {
                    EXPECT_EQ(o.Result.Paths.front(), once.Result.Paths.front()) << what;
                }
                EXPECT_EQ(o.Result.ErrorTokenIndex, once.Result.ErrorTokenIndex) << what;
                EXPECT_EQ(o.TooDeep, once.TooDeep) << what;
                if (o.Result.Accepted) {
                    EXPECT_EQ(o.SecondPasses, 0) << what;
                }
                secondPasses += static_cast<int>(o.SecondPasses);
            }
        }
    }
    // Refused texts the guard dropped a reading of were read again.
    EXPECT_GT(secondPasses, 5);
    // A long chain without WHERE nests too deeply only in the nested readings, which cannot succeed: the
    // first pass reads it, where one recognition gave up.
    EXPECT_TRUE(RecognizeJoins(plain, JoinChain(80), true).TooDeep);
    EXPECT_TRUE(RecognizeJoins(guarded, JoinChain(80), false).TooDeep);
    const JoinOutcome read = RecognizeJoins(guarded, JoinChain(80), true);
    EXPECT_TRUE(read.Result.Accepted);
    EXPECT_EQ(read.SecondPasses, 0);
}

TEST(GrammarRecognition, TheSecondPassIsLeftOutWhereNoReadingTakesTheTokenTheFirstStoppedAt)
{
    // The error is that of one recognition without the guard either way; the second pass runs unless
    // no reading at all could take the token where the first stopped: a bracket closing none, or a token
    // that follows the ones before it in no text.
    const JoinGrammar plain(false);
    const JoinGrammar guarded(true);
    struct Case
    {
        QString Text;
        int64_t SecondPasses;
    };
    const Case cases[] = {
        {JoinChain(4, QStringLiteral(" )")), 0},
        {JoinChain(4, QStringLiteral(" where c )")), 0},
        {QStringLiteral("(a x from b) x from c)"), 0},
        {JoinChain(4, QStringLiteral(" where c (")), 0},
        {JoinChain(4, QStringLiteral(" ( where c")), 0},
        // The first pass stops before the last "from", which the nested reading it left out takes.
        {QStringLiteral("a x x from b from"), 1},
        {QStringLiteral("a x x from b from c x from"), 1},
        // A bracket that closes one: a reading might take it.
        {QStringLiteral("(a x x from b from)"), 1},
        // "c where" stands in a row in texts; the second pass stops where the first did.
        {QStringLiteral("a from b where c where"), 1},
    };
    for (const Case &c : cases) {
        const JoinOutcome o = RecognizeJoins(guarded, c.Text, true);
        const JoinOutcome once = RecognizeJoins(plain, c.Text, true);
        ASSERT_FALSE(once.Result.Accepted) << c.Text.toStdString();
        EXPECT_FALSE(o.Result.Accepted) << c.Text.toStdString();
        EXPECT_EQ(o.Result.ErrorTokenIndex, once.Result.ErrorTokenIndex) << c.Text.toStdString();
        EXPECT_EQ(o.SecondPasses, c.SecondPasses) << c.Text.toStdString();
    }
}

TEST(GrammarChecks, RowSearchesTakeTheirStepsOffOneBudget)
{
    // The searches of one question (a window of tokens each) share what the text allows: each takes its
    // steps off the budget, and one left without steps gives up (true: not sure).
    const JoinGrammar joins(false);
    const int32_t row[] = {kIdent, kFrom, kIdent, kWhere, kIdent};
    const int32_t never[] = {kIdent, kWhere, kWhere};
    constexpr int64_t kBudget = 100000;
    int64_t budget = kBudget;
    EXPECT_TRUE(joins.G.CanStandInARow(row, 5, budget));
    const int64_t first = kBudget - budget;
    EXPECT_GT(first, 0);
    EXPECT_FALSE(joins.G.CanStandInARow(never, 3, budget));
    EXPECT_LT(budget, kBudget - first);
    int64_t none = 0;
    EXPECT_TRUE(joins.G.CanStandInARow(never, 3, none));
}

TEST(GrammarRecognition, AJoinChainWithoutItsClosingWordTakesWorkInProportionToItsLength)
{
    // Without the guard every join's nested reading runs to the end of the chain: n^2 work.
    const JoinGrammar guarded(true);
    const JoinOutcome short25 = RecognizeJoins(guarded, JoinChain(25), true);
    const JoinOutcome long100 = RecognizeJoins(guarded, JoinChain(100), true);
    ASSERT_TRUE(short25.Result.Accepted && long100.Result.Accepted);
    EXPECT_LE(long100.Result.ReusedRuleEntries, short25.Result.ReusedRuleEntries * 5);
    const JoinOutcome one25 = RecognizeJoins(guarded, JoinChain(25), false, true, 1000);
    const JoinOutcome one100 = RecognizeJoins(guarded, JoinChain(100), false, true, 1000);
    ASSERT_TRUE(one25.Result.Accepted && one100.Result.Accepted);
    EXPECT_GT(one100.Result.ReusedRuleEntries, one25.Result.ReusedRuleEntries * 8);
    // Closed by as many WHERE: every plain reading of x before a FROM went on to the WHEREs.
    const QString where = QStringLiteral(" where c");
    const JoinOutcome closed25 = RecognizeJoins(guarded, JoinChain(25, where.repeated(25)), true, true, 1000);
    const JoinOutcome closed100 =
        RecognizeJoins(guarded, JoinChain(100, where.repeated(100)), true, true, 1000);
    ASSERT_TRUE(closed25.Result.Accepted && closed100.Result.Accepted);
    EXPECT_LE(closed100.Result.ReusedRuleEntries, closed25.Result.ReusedRuleEntries * 5);
}

TEST(GrammarRecognition, ATokenTableGuardHoldsInTheFirstPassOnly)
{
    // Two alternatives read "a b" alike, the first in the recogniser's order being the reading built; a
    // table entry for "a" lets each in by its bit. The first pass trusts the table (it reads the second
    // alternative where the table leaves out the first); where it leaves out both, the second pass reads
    // as one recognition does, and one recognition never asks the table.
    struct Case
    {
        uint8_t Entry;
        bool TwoPasses;
        int32_t Read;
        int64_t SecondPasses;
    };
    const Case cases[] = {{3, true, 0, 0}, {1, true, 0, 0},  {2, true, 1, 0},
                          {0, true, 0, 1}, {0, false, 0, 0}, {2, false, 0, 0}};
    for (const Case &c : cases) {
        int fills = 0;
        const auto fill = [&](const int32_t *, int Count, std::vector<uint8_t> &Table) {
            ++fills;
            Table.assign(static_cast<std::size_t>(Count), 3);
            Table[0] = c.Entry;
        };
        TvqGrammar g;
        const TvqRule start = g.Rule("start");
        const TvqGrammarExpr two = T(kIdent) + T(kIdent);
        g.Define(start, Alt({two.If(TvqGuard::TokenTable(fill, 1)), two.If(TvqGuard::TokenTable(fill, 2))}));
        g.Start(start);
        g.Finish();
        TestScanner scanner;
        scanner.ScanText(QStringLiteral("a b"));
        TestParser parser(g, &scanner);
        parser.TwoPasses = c.TwoPasses;
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        parser.Recognize(start, list);
        parser.Expect(list, kEnd);
        const std::string what = "entry " + std::to_string(c.Entry) + (c.TwoPasses ? ", two passes" : "");
        ASSERT_FALSE(list.IsEmpty()) << what;
        EXPECT_EQ(WayPointDecisions(list.GetItem(0)), (std::vector<int32_t>{0, c.Read})) << what;
        EXPECT_EQ(parser.SecondPasses(), c.SecondPasses) << what;
        EXPECT_EQ(fills > 0, c.TwoPasses) << what;
    }
}

namespace {
// Table fills that are plain functions, as the dialects' are; the entry of the first token and the fills
// made are the test's.
uint8_t tSharedEntry = 0;
int tSharedFills = 0;
int tOtherFills = 0;
void FillShared(const int32_t *, int Count, std::vector<uint8_t> &Table)
{
    ++tSharedFills;
    Table.assign(static_cast<std::size_t>(Count), 0);
    Table[0] = tSharedEntry;
}
void FillOther(const int32_t *, int Count, std::vector<uint8_t> &Table)
{
    ++tOtherFills;
    Table.assign(static_cast<std::size_t>(Count), 0);
    Table[0] = 1;
}
} // namespace

TEST(GrammarRecognition, TableGuardsWithOneFillShareItsTable)
{
    // Three alternatives read "a b" alike: the first two by bits 1 and 2 of one fill's table, the third
    // by bit 1 of another fill's. Each guard reads its own bit of the table it shares; the shared fill
    // runs once in the recognition, the other apart.
    struct Case
    {
        uint8_t Entry;
        int32_t Read;
    };
    const Case cases[] = {{3, 0}, {1, 0}, {2, 1}, {0, 2}};
    for (const Case &c : cases) {
        tSharedEntry = c.Entry;
        tSharedFills = tOtherFills = 0;
        TvqGrammar g;
        const TvqRule start = g.Rule("start");
        const TvqGrammarExpr two = T(kIdent) + T(kIdent);
        g.Define(start, Alt({two.If(TvqGuard::TokenTable(FillShared, 1)),
                             two.If(TvqGuard::TokenTable(FillShared, 2)),
                             two.If(TvqGuard::TokenTable(FillOther, 1))}));
        g.Start(start);
        g.Finish();
        TestScanner scanner;
        scanner.ScanText(QStringLiteral("a b"));
        TestParser parser(g, &scanner);
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        parser.Recognize(start, list);
        parser.Expect(list, kEnd);
        const std::string what = "entry " + std::to_string(c.Entry);
        ASSERT_FALSE(list.IsEmpty()) << what;
        EXPECT_EQ(WayPointDecisions(list.GetItem(0)), (std::vector<int32_t>{0, c.Read})) << what;
        EXPECT_EQ(parser.SecondPasses(), 0) << what;
        EXPECT_EQ(tSharedFills, 1) << what;
        EXPECT_EQ(tOtherFills, 1) << what;
    }
}

TEST(GrammarRecognition, AKindPairGuardDropsWhereBothKindsStand)
{
    // A name with "(+)" or "(1)" after it (alternative 0) beside a call (1). The pair guard on 0 tests
    // the bracket and the token after it: with Then {+} in, 0 goes before "( x" but "( +"; with Then
    // {ident} not in, 0 goes before "( ident". Of the first recognition, a text only 0 reads is read
    // in a second one; otherwise that text is refused where the call fails. With Ahead 1 the guard tests
    // the name and the bracket, two kinds a choice's lone path decides by before it runs an alternative.
    struct Case
    {
        const char *Text;
        int32_t Then;
        bool ThenIn;
        bool First;
        int32_t Read;
        int ErrorAt;
        int64_t SecondPasses;
        int Ahead = 2;
    };
    const Case cases[] = {
        {"a", kPlus, true, true, 0, -1, 0},
        {"a ( + )", kPlus, true, true, 0, -1, 0},
        {"a ( b )", kPlus, true, true, 1, -1, 0},
        {"a ( 1 )", kPlus, true, true, 0, -1, 1},
        {"a ( 1 )", kPlus, true, false, -1, 2, 0},
        {"a ( b", kPlus, true, true, -1, 3, 0},
        {"a ( b", kPlus, true, false, -1, 3, 0},
        {"a ( 1 )", kIdent, false, false, 0, -1, 0},
        {"a ( b )", kIdent, false, false, 1, -1, 0},
        {"a ( + )", kIdent, false, false, 0, -1, 0},
        {"a", kLParen, false, false, 0, -1, 0, 1},
        {"a ( + )", kLParen, false, false, -1, 2, 0, 1},
        {"a ( b )", kLParen, false, false, 1, -1, 0, 1},
        {"a ( + )", kLParen, false, true, 0, -1, 1, 1},
        {"a", kLParen, true, false, -1, 1, 0, 1},
        {"a ( 1 )", kLParen, true, false, 0, -1, 0, 1},
        {"a ( b )", kLParen, true, false, 1, -1, 0, 1},
    };
    for (const Case &c : cases) {
        TvqGrammar g;
        const TvqRule start = g.Rule("start");
        const TvqGrammarExpr column =
            T(kIdent) + Opt(T(kLParen) + T(kPlus) + T(kRParen)) + Opt(T(kLParen) + T(kInt) + T(kRParen));
        const TvqGrammarExpr call = T(kIdent) + T(kLParen) + T(kIdent) + T(kRParen);
        g.Define(start,
                 Alt({column.If(TvqGuard::AheadPair(c.Ahead, TvqTokenKindSet{c.Ahead == 1 ? kIdent : kLParen},
                                                    TvqTokenKindSet{c.Then}, c.ThenIn, c.First)),
                      call}));
        g.Start(start);
        g.Finish();
        TestScanner scanner;
        scanner.ScanText(QString::fromUtf8(c.Text));
        TestParser parser(g, &scanner);
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        parser.Recognize(start, list);
        parser.Expect(list, kEnd);
        const std::string what = std::string(c.Text) + ", ahead " + std::to_string(c.Ahead) +
                                 (c.ThenIn ? ", then in" : ", then not in") +
                                 (c.First ? ", first recognition" : "");
        EXPECT_EQ(parser.SecondPasses(), c.SecondPasses) << what;
        if (c.Read < 0) {
            EXPECT_TRUE(list.IsEmpty()) << what;
            EXPECT_EQ(parser.ErrorTokenIndex(), c.ErrorAt) << what;
            continue;
        }
        ASSERT_FALSE(list.IsEmpty()) << what;
        EXPECT_EQ(WayPointDecisions(list.GetItem(0)).at(1), c.Read) << what;
    }
}

TEST(GrammarRecognition, ALonePathTestsTheGuardsTheTwoKindsLeaveOpenBeforeItsWaysRun)
{
    // Guards of the first recognition that look past the two kinds a choice decides by, tested by the
    // lone path before any way runs. A call "a ( ... )" and a name with "(+)" after it, the name's pair
    // "(" then "+": where the name comes first, its drop is noted at once, as its run would note it;
    // where it comes after the call, the call runs first and may nest too deeply before the name's guard
    // would be tested, and a drop noted early would send that text to a second recognition. An option
    // "( 1 )" after a name, tried only before "( +", beside two such groups after it: its drop is noted,
    // so a text only it reads (that the other reading leaves before its end) is read in a second
    // recognition. The same for a loop of such groups, left before "( 1" in the first recognition. A
    // dotted name's loop of parts is left only where the name's last part may be followed by a member
    // call (the guard of the part after the loop): before a plain name's end it goes on in place.
    enum TShape { CallFirst, NameFirst, Option, Iterations, MemberCall };
    struct Case
    {
        QString Text;
        TShape Shape;
        int32_t Read;
        bool TooDeep;
        int64_t SecondPasses;
    };
    const QString deep = QStringLiteral("a ( ").repeated(40) + u'b' + QStringLiteral(" )").repeated(40);
    const Case cases[] = {
        {QStringLiteral("a ( + )"), CallFirst, 1, false, 0},
        {QStringLiteral("a ( + )"), NameFirst, 0, false, 0},
        {QStringLiteral("a ( b )"), CallFirst, 0, false, 0},
        {QStringLiteral("a ( b )"), NameFirst, 1, false, 0},
        {QStringLiteral("a ( a ( b ) )"), CallFirst, 0, false, 0},
        {deep, CallFirst, -1, true, 0},
        {deep, NameFirst, -1, true, 1},
        {QStringLiteral("a ( 1 ) ( 2 )"), Option, 0, false, 0},
        {QStringLiteral("a ( 1 ) ( 2 ) ( 3 )"), Option, 1, false, 1},
        {QStringLiteral("a ( 1 ) ( 2 )"), Iterations, 0, false, 0},
        {QStringLiteral("a ( + ) ( 2 ) ( 3 )"), Iterations, 1, false, 0},
        {QStringLiteral("a ( 1 ) ( 2 ) ( 3 )"), Iterations, 1, false, 1},
        {QStringLiteral("a ( 1 ) ( 2 ) ( 3 ) ( 4 )"), Iterations, 1, false, 1},
        {QStringLiteral("a . b"), MemberCall, 1, false, 0},
        {QStringLiteral("a . b . c"), MemberCall, 1, false, 0},
        {QStringLiteral("a . b ( )"), MemberCall, 0, false, 0},
        {QStringLiteral("a . b . c ( )"), MemberCall, 1, false, 0},
    };
    for (const Case &c : cases) {
        TvqGrammar g;
        const TvqRule start = g.Rule("start");
        const TvqRule expr = g.Rule("expr");
        const TvqGrammarExpr group = T(kLParen) + T(kInt) + T(kRParen);
        const TvqGrammarExpr call = T(kIdent) + T(kLParen) + N(expr) + T(kRParen);
        const TvqGrammarExpr name = (T(kIdent) + Opt(T(kLParen) + T(kPlus) + T(kRParen)))
                                        .If(TvqGuard::AheadPair(2, {kLParen}, {kPlus}, true, true));
        const TvqGuard pair = TvqGuard::AheadPair(1, {kLParen}, {kPlus}, true, true);
        if (c.Shape == Option)
            g.Define(expr, T(kIdent) + Opt(group.If(pair)) + Opt(group + group));
        else if (c.Shape == MemberCall)
            g.Define(expr, Loop(T(kIdent) + T(kDot)) +
                               (T(kIdent) + Opt(T(kDot) + T(kIdent) + T(kLParen) + T(kRParen)))
                                   .If(TvqGuard::PlainListEndsIn(4, kDot, {kIdent}, {kDot, kLParen})));
        else if (c.Shape == Iterations)
            g.Define(expr, T(kIdent) + Loop((T(kLParen) + Alt({T(kInt), T(kPlus)}) + T(kRParen)).If(pair)) +
                               Opt(group + group));
        else
            g.Define(expr, c.Shape == NameFirst ? Alt({name, call}) : Alt({call, name}));
        g.Define(start, N(expr));
        g.Start(start);
        g.Finish();
        TestScanner scanner;
        scanner.ScanText(c.Text);
        TestParser parser(g, &scanner);
        parser.MaxNestingDepth = 30;
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        const std::string what = c.Text.toStdString() + ", shape " + std::to_string(c.Shape);
        bool tooDeep = false;
        try {
            parser.Recognize(start, list);
            parser.Expect(list, kEnd);
        } catch (const EvqSQLError &) {
            tooDeep = true;
        }
        EXPECT_EQ(tooDeep, c.TooDeep) << what;
        EXPECT_EQ(parser.SecondPasses(), c.SecondPasses) << what;
        if (c.Read < 0)
            continue;
        ASSERT_FALSE(list.IsEmpty()) << what;
        EXPECT_EQ(WayPointDecisions(list.GetItem(0)).at(1), c.Read) << what;
    }
}

TEST(GrammarRecognition, ALonePathNarrowsByTheirGuardsTheAlternativesTheGrammarLeaves)
{
    // Before a name and a dot the grammar leaves two of an item's alternatives, a call tried only before
    // a plain dotted name that "(" follows and a name tried only before one that what follows an item
    // follows, and drops an assignment whose levels would have read the name: the stepper keeps that per
    // pair of kinds and tests the guards on the path alone. What it reads, where it stops (past the name
    // where both guards fail: the assignment would have read it), and where the dropped way would pass
    // the nesting limit (then every way runs, and the text is too deep) are those of the general code.
    //     list: item { "," item }; item: (0) call, guarded; (1) name, guarded; (2) assign
    //     name: ident [ "." ident [ "." ident ] ]; call: name "(" [ list ] ")"
    //     assign: set; set: target; target: ident "=" item
    struct Case
    {
        const char *Text;
        // At a limit no text reaches: "accepted", or the error token's index.
        int ErrorAt;
    };
    const Case cases[] = {
        {"a . b", -1},
        {"a . b . c", -1},
        {"a . b ( )", -1},
        {"a . b . c ( d . e , f = g . h )", -1},
        {"a . b ( c . d ( e . f ) , g )", -1},
        {"x = a . b ( y = c . d )", -1},
        {"a . b . c . d", 5},
        {"a . b (", 4},
        {"a . , b", 2},
        {"a . b ( c . d ) . e", 8},
        {"a . b ( c . (", 6},
        {"a . b +", 1},
        {"a . b ( c . d + e )", 5},
    };
    TvqGrammar g;
    const TvqRule list = g.Rule("list"), item = g.Rule("item"), name = g.Rule("name"), call = g.Rule("call"),
                  assign = g.Rule("assign"), set = g.Rule("set"), target = g.Rule("target");
    g.Define(list, N(item) + Loop(T(kComma) + N(item)));
    g.Define(item, Alt({N(call).If(TvqGuard::PlainListEndsIn(3, kDot, {kIdent}, {kLParen})),
                        N(name).If(TvqGuard::PlainListEndsIn(3, kDot, {kIdent}, {kComma, kRParen, kEnd})),
                        N(assign)}));
    g.Define(name, T(kIdent) + Opt(T(kDot) + T(kIdent) + Opt(T(kDot) + T(kIdent))));
    g.Define(call, N(name) + T(kLParen) + Opt(N(list)) + T(kRParen));
    g.Define(assign, N(set));
    g.Define(set, N(target));
    g.Define(target, T(kIdent) + T(kEq) + N(item));
    g.Start(list);
    g.Finish();
    const auto outcome = [&](const char *Text, int Limit, bool Stepper) {
        TestScanner scanner;
        scanner.ScanText(QString::fromUtf8(Text));
        TestParser parser(g, &scanner);
        parser.LoneStepper = Stepper;
        parser.MaxNestingDepth = Limit;
        TvqWayPointsList paths;
        paths.Add(NewWayPoint(nullptr, 0));
        try {
            parser.Recognize(list, paths);
            parser.Expect(paths, kEnd);
        } catch (const EvqSQLError &e) {
            return "too deep at " + std::to_string(e.TokenColumn());
        }
        std::string out =
            paths.IsEmpty() ? "error at " + std::to_string(parser.ErrorTokenIndex()) : "accepted";
        for (TvqWayPoint *head : paths) {
            out += ';';
            for (int32_t d : WayPointDecisions(head))
                out += std::to_string(d) + ' ';
        }
        return out;
    };
    int tooDeep = 0;
    for (const Case &c : cases) {
        const std::string read = outcome(c.Text, 1500, true);
        EXPECT_EQ(read.substr(0, read.find(';')),
                  c.ErrorAt < 0 ? "accepted" : "error at " + std::to_string(c.ErrorAt))
            << c.Text;
        for (int limit : {2, 3, 4, 5, 6, 7, 9, 1500}) {
            const std::string on = outcome(c.Text, limit, true);
            EXPECT_EQ(on, outcome(c.Text, limit, false)) << c.Text << ", limit " << limit;
            tooDeep += on.rfind("too deep", 0) == 0;
        }
    }
    // The limits cut through the texts.
    EXPECT_GT(tooDeep, 10);
}

TEST(GrammarRecognition, ALoopLeftAfterAnIterationWhereTheTokenAfterTheNextEndsItReadsAlike)
{
    // A dotted column whose parts are guarded: after a part, where the kinds ahead leave no other part,
    // the lone path leaves the loop in place, unless the parts' guard notes what it drops and was not
    // tested on the path yet (a table of the first recognition): then the guard is applied as the general
    // code applies it, and a text it drops a part of goes to a second recognition alike. The parts'
    // guard: a pair (not where ")" follows the part's identifier), of every recognition or of the first;
    // or a table of the first recognition, 0 before "(". The reading, the error and the second passes are
    // those of the general code.
    //     list: item { "," item }; item: (0) column; (1) "(" list ")"; (2) "." "(" list ")"
    //     column: { identifier "." } identifier, each part guarded
    enum TGuard { Pair, FirstPair, Table };
    struct Case
    {
        const char *Text;
        TGuard Guard;
        // -1: accepted.
        int ErrorAt;
        int64_t SecondPasses;
        // A low nesting limit leaves the first recognition's reach no room to spare the second.
        int Limit = 1500;
    };
    const Case cases[] = {
        {"a . b", Pair, -1, 0},
        {"a . b . c , d", Pair, -1, 0},
        {"( a . b , ( c . d ) ) , . ( e . f )", Pair, -1, 0},
        {"a . b )", Pair, 3, 0},
        {"( a . b ) )", Pair, 5, 0},
        {"a . b . ,", Pair, 4, 0},
        {"a . . b", Pair, 2, 0},
        {"a . ( b )", Pair, 2, 0},
        {"a . b", FirstPair, -1, 0},
        {"( a . b , ( c . d ) ) , e . f", FirstPair, -1, 0},
        {"a . b )", FirstPair, 3, 1},
        {"( a . b ) )", FirstPair, 5, 1},
        {"a . b . ,", FirstPair, 4, 0},
        {"a . b . c , d", Table, -1, 0},
        {". ( a . b , c )", Table, -1, 0},
        {"a . ( b )", Table, 2, 0},
        {"a . ( b )", Table, 2, 1, 3},
        {"a . b . ( c )", Table, 4, 1, 3},
        {"a . b )", Table, 3, 0, 3},
    };
    const auto fill = [](const int32_t *Kinds, int Count, std::vector<uint8_t> &Table) {
        Table.resize(static_cast<std::size_t>(Count));
        for (int i = 0; i < Count; ++i)
            Table[static_cast<std::size_t>(i)] = Kinds[i] == kLParen ? 0 : 1;
    };
    for (const Case &c : cases) {
        TvqGrammar g;
        const TvqRule list = g.Rule("list"), item = g.Rule("item"), column = g.Rule("column");
        const TvqGuard part = c.Guard == Table
                                  ? TvqGuard::TokenTable(fill, 1)
                                  : TvqGuard::AheadPair(1, {kIdent}, {kRParen}, false, c.Guard == FirstPair);
        g.Define(list, N(item) + Loop(T(kComma) + N(item)));
        g.Define(item, Alt({N(column), T(kLParen) + N(list) + T(kRParen),
                            T(kDot) + T(kLParen) + N(list) + T(kRParen)}));
        g.Define(column, Loop((T(kIdent) + T(kDot)).If(part)) + T(kIdent));
        g.Start(list);
        g.Finish();
        const auto outcome = [&](bool Stepper) {
            TestScanner scanner;
            scanner.ScanText(QString::fromUtf8(c.Text));
            TestParser parser(g, &scanner);
            parser.LoneStepper = Stepper;
            parser.MaxNestingDepth = c.Limit;
            TvqWayPointsList paths;
            paths.Add(NewWayPoint(nullptr, 0));
            parser.Recognize(list, paths);
            parser.Expect(paths, kEnd);
            std::string out =
                paths.IsEmpty() ? "error at " + std::to_string(parser.ErrorTokenIndex()) : "accepted";
            out += ", second passes " + std::to_string(parser.SecondPasses());
            for (TvqWayPoint *head : paths) {
                out += ';';
                for (int32_t d : WayPointDecisions(head))
                    out += std::to_string(d) + ' ';
            }
            return out;
        };
        const std::string what =
            std::string(c.Text) + ", guard " + std::to_string(c.Guard) + ", limit " + std::to_string(c.Limit);
        const std::string read = outcome(true);
        EXPECT_EQ(read.substr(0, read.find(';')),
                  (c.ErrorAt < 0 ? std::string("accepted") : "error at " + std::to_string(c.ErrorAt)) +
                      ", second passes " + std::to_string(c.SecondPasses))
            << what;
        EXPECT_EQ(read, outcome(false)) << what;
    }
}

TEST(GrammarRecognition, APreferTableDropOnALonePathBringsTheSecondPass)
{
    // A name, then a second name alone (its reading let in by a table entry) or with a comma after it.
    // Where the entry leaves the lone name out, the first pass reads up to the last token and fails at
    // the end, a reach that leaves no second pass by itself: a PreferTable drop must bring it, which
    // reads the text as one recognition does; a TokenTable drop trusts the first pass.
    struct Case
    {
        const char *Text;
        uint8_t Entry;
        bool Prefer;
        int ErrorAt;
        int64_t SecondPasses;
    };
    const Case cases[] = {
        {"a b", 1, true, -1, 0},   {"a b", 0, true, -1, 1},  {"a b", 0, false, 2, 0},
        {"a b ,", 0, true, -1, 0}, {"a b c", 0, true, 2, 1},
    };
    for (const Case &c : cases) {
        const auto fill = [&](const int32_t *, int Count, std::vector<uint8_t> &Table) {
            Table.assign(static_cast<std::size_t>(Count), 1);
            Table[1] = c.Entry;
        };
        TvqGrammar g;
        const TvqRule start = g.Rule("start");
        const TvqGuard guard = c.Prefer ? TvqGuard::PreferTable(fill, 1) : TvqGuard::TokenTable(fill, 1);
        g.Define(start, T(kIdent) + Alt({T(kIdent).If(guard), T(kIdent) + T(kComma)}));
        g.Start(start);
        g.Finish();
        const auto outcome = [&](bool Stepper) {
            TestScanner scanner;
            scanner.ScanText(QString::fromUtf8(c.Text));
            TestParser parser(g, &scanner);
            parser.LoneStepper = Stepper;
            TvqWayPointsList paths;
            paths.Add(NewWayPoint(nullptr, 0));
            parser.Recognize(start, paths);
            parser.Expect(paths, kEnd);
            return (paths.IsEmpty() ? "error at " + std::to_string(parser.ErrorTokenIndex()) : "accepted") +
                   ", second passes " + std::to_string(parser.SecondPasses());
        };
        const std::string what =
            std::string(c.Text) + ", entry " + std::to_string(c.Entry) + (c.Prefer ? ", prefer" : ", table");
        const std::string expected =
            (c.ErrorAt < 0 ? std::string("accepted") : "error at " + std::to_string(c.ErrorAt)) +
            ", second passes " + std::to_string(c.SecondPasses);
        EXPECT_EQ(outcome(true), expected) << what;
        EXPECT_EQ(outcome(false), expected) << what;
    }
}

TEST(GrammarRecognition, TheFirstPassIsJudgedByItsOwnReach)
{
    // "a b" first (the table lets only that alternative into the first pass), or names up to a comma.
    // A parser that read a longer text before keeps that text's furthest token, but whether the second
    // pass runs depends on how far this text's first pass read: "a b c" needs it (the first stops before
    // "c", the second reads it), as on a fresh parser.
    const auto fill = [](const int32_t *, int Count, std::vector<uint8_t> &Table) {
        Table.assign(static_cast<std::size_t>(Count), 3);
        Table[0] = 1;
    };
    TvqGrammar g;
    const TvqRule start = g.Rule("start");
    g.Define(start,
             Alt({(T(kIdent) + T(kIdent)).If(TvqGuard::TokenTable(fill, 1)),
                  (T(kIdent) + T(kIdent) + Loop(T(kIdent)) + T(kComma)).If(TvqGuard::TokenTable(fill, 2))}));
    g.Start(start);
    g.Finish();
    TestScanner scanner;
    TestParser parser(g, &scanner);
    const auto recognize = [&](const QString &Text) {
        scanner.ScanText(Text);
        parser.ResetStatistics();
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        parser.Recognize(start, list);
        parser.Expect(list, kEnd);
        EXPECT_TRUE(list.IsEmpty()) << Text.toStdString();
        return parser.SecondPasses();
    };
    EXPECT_EQ(recognize(QStringLiteral("a b c")), 1);
    EXPECT_EQ(parser.ErrorTokenIndex(), 3);
    parser.ResetFurthest();
    EXPECT_EQ(recognize(QStringLiteral("a b c d e f g")), 1);
    EXPECT_EQ(parser.ErrorTokenIndex(), 7);
    EXPECT_EQ(recognize(QStringLiteral("a b c")), 1);
    // The furthest token stays the parser's running maximum.
    EXPECT_EQ(parser.ErrorTokenIndex(), 7);
}

TEST(GrammarChecks, ATokenTableGuardNeedsAFillAndAMask)
{
    const TvqGuard::TTableFill fill = [](const int32_t *, int, std::vector<uint8_t> &) {};
    EXPECT_THROW(TvqGuard::TokenTable(nullptr, 1), EvqGrammarError);
    EXPECT_THROW(TvqGuard::TokenTable(fill, 0), EvqGrammarError);
    EXPECT_NO_THROW(TvqGuard::TokenTable(fill, 1));
}

TEST(GrammarChecks, ALaterTokenGuardNeedsThreeDifferentKinds)
{
    EXPECT_THROW(TvqGuard::LaterAtSameDepth(kWhere, kLParen, kLParen), EvqGrammarError);
    EXPECT_THROW(TvqGuard::LaterAtSameDepth(kLParen, kLParen, kRParen), EvqGrammarError);
    EXPECT_THROW(TvqGuard::LaterAtSameDepth(kEnd, kLParen, kRParen), EvqGrammarError);
    EXPECT_NO_THROW(TvqGuard::LaterAtSameDepth(kWhere, kLParen, kRParen));
    EXPECT_THROW(TvqGuard::FewerInGroup(kWhere, kWhere, kLParen, kRParen), EvqGrammarError);
    EXPECT_THROW(TvqGuard::FewerInGroup(kWhere, kRParen, kLParen, kRParen), EvqGrammarError);
    EXPECT_THROW(TvqGuard::FewerInGroup(kWhere, kFrom, kLParen, kLParen), EvqGrammarError);
    EXPECT_NO_THROW(TvqGuard::FewerInGroup(kWhere, kFrom, kLParen, kRParen));
}

namespace {
// Recognizes Text, scans Changed (Text with a comma where the path read a plus) and replays: the replay's
// token check must catch the comma, in a replay made at once and in one made as the builders read it.
// Returns the kinds the parser still holds after each replay.
std::vector<int> ExpectReplayCatchesTheComma(const QString &Text, const QString &Changed)
{
    std::vector<int> kindsLeft;
    for (const int streamAfter : {1 << 16, 0}) {
        SCOPED_TRACE(streamAfter);
        Parse p(Text);
        p.Parser.CheckReplayTokens = true;
        p.Parser.StreamReplayAfter = streamAfter;
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        p.Parser.Recognize(g().Select, list);
        p.Parser.Expect(list, kEnd);
        EXPECT_FALSE(list.IsEmpty());
        if (list.IsEmpty())
            continue;
        p.Parser.BeginReplay(list.GetItem(0));
        list.Clear();
        p.Scanner.ScanText(Changed);
        p.Parser.NextDecision();
        try {
            TvqReplay r = p.Parser.Replay(g().Select);
            r.Events();
            ADD_FAILURE() << "no error";
        } catch (const EvqGrammarError &e) {
            EXPECT_EQ(std::string(e.what()), "replay consumed a token of kind " + std::to_string(kComma) +
                                                 " where the grammar expects kind " + std::to_string(kPlus));
        }
        kindsLeft.push_back(int(p.Parser.KindsCount()));
    }
    return kindsLeft;
}
} // namespace

TEST(GrammarReplay, AReplayOverTokensOfAnotherKindFailsAtThatToken)
{
    // The text scanned again after the recognition, with a comma where the path read a plus, is caught at
    // that token.
    ExpectReplayCatchesTheComma(QStringLiteral("select a + b from t"), QStringLiteral("select a , b from t"));
}

TEST(GrammarReplay, ALongTextsKindsGoBeforeItsReplayWhichChecksItsTokensInstead)
{
    // The parser's copy of a long text's token kinds goes before the tree is built, also where the replay
    // checks the tokens: the check reads the tokens themselves, and still catches the comma far in.
    QString text = QStringLiteral("select a");
    for (int i = 0; i < 9000; ++i)
        text += QStringLiteral(" + b");
    QString changed = text;
    changed[changed.size() - 3] = u',';
    text += QStringLiteral(" from t");
    changed += QStringLiteral(" from t");
    for (const int kinds : ExpectReplayCatchesTheComma(text, changed))
        EXPECT_EQ(kinds, 0);
}

namespace {
// value: (0) "(" value ")" | (1) "(" pair ")" | (2) name; pair: value ","; name: part; part: word;
// word: identifier. Each "(" enters value at the next token twice, the second time one level deeper, so
// every token is entered at many depths and mostly reuses a result kept at another. Before a "(" that
// ends the text both bracketed forms are left out by the token after it, noting the deepest level they
// could reach (down to word), deeper than a run of them enters (it stops at value).
struct DeepCornerGrammar
{
    TvqGrammar G;
    TvqRule Value;
    DeepCornerGrammar()
    {
        Value = G.Rule("value");
        const TvqRule pair = G.Rule("pair");
        const TvqRule name = G.Rule("name");
        const TvqRule part = G.Rule("part");
        const TvqRule word = G.Rule("word");
        G.Define(Value,
                 Alt({T(kLParen) + N(Value) + T(kRParen), T(kLParen) + N(pair) + T(kRParen), N(name)}));
        G.Define(pair, N(Value) + T(kComma));
        G.Define(name, N(part));
        G.Define(part, N(word));
        G.Define(word, T(kIdent));
        G.Start(Value);
        G.Finish();
    }
};
} // namespace

TEST(GrammarRecognition, TextsNearTheNestingLimitTakeWorkInProportionToTheirDepth)
{
    // Near the limit a kept result may note a depth past it that a run there would not reach; an entry
    // there used to run the rule again, and so did every entry inside that run, each deeper than the
    // last: the work grew steeply with the depth (in a dialect grammar, exponentially). The reading, the
    // error and its position, or the nesting error and its token stay as without reuse at every depth
    // around each limit, and the work stays in proportion to the depth.
    static const DeepCornerGrammar grammar;
    auto outcome = [&](const QString &Text, int Limit, bool Reuse, int64_t &Entries) {
        TestScanner scanner;
        scanner.ScanText(Text);
        TestParser parser(grammar.G, &scanner);
        parser.ReuseRuleResults = Reuse;
        parser.MaxNestingDepth = Limit;
        TvqWayPointsList list;
        list.Add(NewWayPoint(nullptr, 0));
        QString out;
        try {
            parser.Recognize(grammar.Value, list);
            parser.Expect(list, kEnd);
            out = list.IsEmpty() ? QStringLiteral("error at %1").arg(parser.ErrorTokenIndex())
                                 : QStringLiteral("accepted");
            for (TvqWayPoint *head : list) {
                out += u';';
                for (int32_t d : WayPointDecisions(head))
                    out += QString::number(d) + u' ';
            }
        } catch (const EvqSQLError &e) {
            out = QStringLiteral("too deep at %1").arg(e.TokenColumn());
        }
        Entries = parser.ReusedRuleEntries();
        return out.toStdString();
    };
    struct Shape
    {
        const char *Name;
        QString (*Text)(int Depth);
    };
    const Shape shapes[] = {
        {"open", [](int d) { return QString(d, u'('); }},
        {"closed", [](int d) { return QString(d, u'(') + u'a' + QString(d, u')'); }},
        {"paired", [](int d) { return QString(d, u'(') + u'a' + QStringLiteral(",)").repeated(d); }},
        {"unclosed", [](int d) { return QString(d, u'(') + u'a'; }},
    };
    int tooDeep = 0;
    for (const Shape &shape : shapes) {
        for (int limit : {8, 11, 14, 20}) {
            for (int depth = limit / 2 - 3; depth <= limit + 2; ++depth) {
                const QString text = shape.Text(depth);
                int64_t entries = 0;
                const std::string on = outcome(text, limit, true, entries);
                EXPECT_EQ(on, outcome(text, limit, false, entries))
                    << shape.Name << ", " << depth << " levels, limit " << limit;
                tooDeep += on.rfind("too deep", 0) == 0;
            }
        }
        // A text that passes the limit on its deepest reading stands at about half the limit in brackets.
        for (int limit : {16, 24, 32, 40}) {
            for (int depth = limit / 2 - 3; depth <= limit / 2 + 5; ++depth) {
                int64_t entries = 0;
                outcome(shape.Text(depth), limit, true, entries);
                EXPECT_LE(entries, 6 * limit) << shape.Name << ", " << depth << " levels, limit " << limit
                                              << ": entries into reused rules";
            }
        }
    }
    // The depths cut through the limits.
    EXPECT_GT(tooDeep, 40);
}

namespace {
// What a replay of the path with Decisions (root first) from Start leaves: its events and the last token
// it consumed, or its error, made as Made says (see TMade). Check has the replay check the kinds of the
// tokens it consumes.
struct Replayed
{
    std::vector<std::pair<int, int>> Events;
    int LastToken = -2;
    // The decisions read (the parser's decision cursor after the replay).
    int Decisions = -2;
    std::string Error;
    bool operator==(const Replayed &) const = default;
};

// The decisions that replay an accepted reading: the start's own, then the reading's.
std::vector<int32_t> ReplayPath(const Outcome &O)
{
    std::vector<int32_t> path{0};
    path.insert(path.end(), O.Paths.front().begin(), O.Paths.front().end());
    return path;
}

// How a replay's events are made: all at once (by the program), or as the builders read them, by the walk
// of the grammar or by the program, in batches of one event at least, so that every read may find the
// batch ended and the walk going on.
enum TMade { kAtOnce, kWalkedAsRead, kRunAsRead };
constexpr TMade kMadeWays[] = {kAtOnce, kWalkedAsRead, kRunAsRead};

// Starts p's replay of the path of Decisions, made as Made says.
void BeginReplayOf(TestParser &Parser, const std::vector<int32_t> &Decisions, TMade Made)
{
    Parser.StreamReplayAfter = Made == kAtOnce ? 1 << 16 : 0;
    Parser.UseReplayProgram = Made != kWalkedAsRead;
    Parser.ReplayBatch = 1;
    TvqWayPoint *head = nullptr;
    for (int32_t d : Decisions)
        head = NewWayPoint(head, d);
    AddRefWayPoint(head);
    Parser.BeginReplay(head);
    ReleaseWayPoint(head);
    Parser.NextDecision();
}
void BeginReplayOf(Parse &p, const std::vector<int32_t> &Decisions, TMade Made)
{
    BeginReplayOf(p.Parser, Decisions, Made);
}

Replayed ReplayWith(TestParser &Parser, TvqRule Start, const std::vector<int32_t> &Decisions, TMade Made,
                    bool Check)
{
    Parser.CheckReplayTokens = Check;
    BeginReplayOf(Parser, Decisions, Made);
    Replayed out;
    try {
        TvqReplay r = Parser.Replay(Start);
        for (const TvqReplay::TEvent &e : r.Events())
            out.Events.emplace_back(int(e.Kind), int(e.Value));
        out.LastToken = Parser.TokenCursor();
    } catch (const EvqGrammarError &e) {
        out.Error = e.what();
    }
    out.Decisions = Parser.DecisionCursor();
    return out;
}

// The replays of the path of Decisions over Text made each way (in kMadeWays' order), each by a parser of
// its own.
std::array<Replayed, std::size(kMadeWays)> ReplayEveryWay(const TvqGrammar &Grammar, const QString &Text,
                                                          TvqRule Start,
                                                          const std::vector<int32_t> &Decisions, bool Check)
{
    std::array<Replayed, std::size(kMadeWays)> made;
    for (const TMade way : kMadeWays) {
        TestScanner scanner;
        scanner.ScanText(Text);
        TestParser parser(Grammar, &scanner);
        made[way] = ReplayWith(parser, Start, Decisions, way, Check);
    }
    return made;
}

Replayed ReplayDecisions(const QString &Text, TvqRule Start, const std::vector<int32_t> &Decisions,
                         TMade Made, bool Check)
{
    Parse p(Text);
    return ReplayWith(p.Parser, Start, Decisions, Made, Check);
}

// Reads Event from R as a builder would, checking a decision's alternative.
void ReadEvent(TvqReplay &R, std::pair<int, int> Event)
{
    const auto [kind, value] = Event;
    if (kind == TvqReplay::evEnter)
        R.Enter(TvqRule{value});
    else if (kind == TvqReplay::evLeave)
        R.Leave(TvqRule{value});
    else if (kind == TvqReplay::evDecision)
        EXPECT_EQ(R.Decision(), value);
    else
        R.Skip();
}
} // namespace

TEST(GrammarReplay, AReplayMadeAtOnceLeavesTheEventsAndErrorsOfOneMadeAsRead)
{
    // A replay made at once runs a program compiled from the grammar; one made as read walks the grammar,
    // or runs the program stopping at every batch and going on at the next read: all read every decision
    // alike. Each text's path is replayed as recognised, cut short after each decision, and with each
    // decision changed to values no construct or only some hold (255 and up are stored wide); every
    // replay leaves the same events, last token, decisions read and error all three ways, with the token
    // kinds checked (a changed path mostly reads a token of another kind) or not. A text nested deeper
    // than the program's first room for callers is replayed whole all three ways.
    const struct
    {
        const char *Text;
        TvqRule Start;
    } cases[] = {
        {"select a x, b as y from s.t, u where a = 1 and not (b = 2 or c = 3)", g().Select},
        {"select (select a from t) x, ((select 1)), t.a from t, u where ((a)) = (b)", g().Select},
        {"1 + 2 * 3 - (((a + 'x'))) / 5", g().Expression},
        {"not not a = b and (a) = (b) or not ((a = 1) and not (((b = 2))))", g().Condition},
    };
    const int32_t changes[] = {0, 1, 2, 3, 7, 254, 255, 300, 70000};
    int replays = 0;
    int errors = 0;
    int kindErrors = 0;
    for (const auto &c : cases) {
        const Outcome o = Recognize(QString::fromUtf8(c.Text), c.Start);
        ASSERT_TRUE(o.Accepted) << c.Text;
        std::vector<int32_t> path = ReplayPath(o);
        std::vector<std::vector<int32_t>> variants{path};
        for (std::size_t i = 1; i < path.size(); ++i) {
            variants.emplace_back(path.begin(), path.begin() + std::ptrdiff_t(i));
            for (int32_t d : changes) {
                if (d == path[i])
                    continue;
                variants.push_back(path);
                variants.back()[i] = d;
            }
        }
        for (const bool check : {false, true})
            for (const std::vector<int32_t> &v : variants) {
                const Replayed atOnce =
                    ReplayDecisions(QString::fromUtf8(c.Text), c.Start, v, kAtOnce, check);
                for (const TMade made : {kWalkedAsRead, kRunAsRead})
                    EXPECT_EQ(atOnce, ReplayDecisions(QString::fromUtf8(c.Text), c.Start, v, made, check))
                        << c.Text << " / " << made << " / " << check << " / " << ::testing::PrintToString(v);
                ++replays;
                errors += !atOnce.Error.empty();
                kindErrors += atOnce.Error.starts_with("replay consumed a token");
            }
        const Replayed whole = ReplayDecisions(QString::fromUtf8(c.Text), c.Start, path, kAtOnce, true);
        EXPECT_EQ(whole.Error, "") << c.Text;
        EXPECT_GT(whole.Events.size(), path.size()) << c.Text;
    }
    // So is a text of more decisions than the program reads from the log at a time (it copies 4096).
    const struct
    {
        QString Text;
        std::size_t Events;
        std::size_t Decisions;
    } whole[] = {
        {QString("select a from t where ") + QString(150, '(') + "a = 1" + QString(150, ')'), 600, 0},
        {QString("select a from t where a = 1") + QString(" or (a + 1) * 2 = 1").repeated(700), 0, 5000},
    };
    for (const auto &c : whole) {
        const Outcome o = Recognize(c.Text, g().Select);
        ASSERT_TRUE(o.Accepted);
        std::vector<int32_t> path = ReplayPath(o);
        EXPECT_GT(path.size(), c.Decisions);
        for (const bool check : {false, true}) {
            const Replayed atOnce = ReplayDecisions(c.Text, g().Select, path, kAtOnce, check);
            EXPECT_EQ(atOnce.Error, "");
            EXPECT_GT(atOnce.Events.size(), c.Events);
            for (const TMade made : {kWalkedAsRead, kRunAsRead})
                EXPECT_EQ(atOnce, ReplayDecisions(c.Text, g().Select, path, made, check))
                    << made << " / " << check;
        }
    }
    EXPECT_GT(replays, 800);
    // Most changes make the path one the grammar cannot hold; some lead elsewhere without an error.
    EXPECT_GT(errors, replays / 2);
    EXPECT_LT(errors, replays);
    EXPECT_GT(kindErrors, 50);
}

TEST(GrammarReplay, AlternativesPastTheTwoHundredFiftyFifthReplayAlikeMadeAtOnceOrAsRead)
{
    // A decision of 255 or more is stored wide, and the replay made at once looks at a decision of more
    // than 255 ways apart. Of 300 alternatives the i-th is i % 3 + 1 identifiers, then an option of a
    // comma: each decision of the alternatives (and of the option) leaves the same events, last token,
    // decisions read and error every way; those the text fits are accepted, those the construct does not
    // hold fail.
    TvqGrammar grammar;
    const TvqRule wide = grammar.Rule("wide");
    std::vector<TvqGrammarExpr> alternatives;
    for (int i = 0; i < 300; ++i) {
        TvqGrammarExpr e = T(kIdent);
        for (int k = 0; k < i % 3; ++k)
            e = e + T(kIdent);
        alternatives.push_back(e);
    }
    grammar.Define(wide, Alt(alternatives) + Opt(T(kComma)));
    grammar.Start(wide);
    grammar.Finish();
    // What a replay of each case comes to: the reading, a token of another kind (where it checks them),
    // or a decision the construct does not hold.
    enum TOutcome { Read, OtherKind, NotHeld };
    const struct
    {
        const char *Text;
        int32_t Alternative;
        int32_t Option;
        TOutcome Outcome;
    } cases[] = {
        {"a", 0, 0, Read},          {"a", 3, 0, Read},
        {"a b c", 254, 0, Read},    {"a b c", 254, 1, OtherKind},
        {"a b c", 255, 0, Read},    {"a b c ,", 257, 1, Read},
        {"a", 255, 0, Read},        {"a b", 256, 0, Read},
        {"a b c", 257, 0, Read},    {"a b", 298, 0, Read},
        {"a b c", 299, 0, Read},    {"a", 299, 0, OtherKind},
        {"a b c", 300, 0, NotHeld}, {"a", 70000, 0, NotHeld},
        {"a", 255, 2, NotHeld},     {"a ,", 255, 255, NotHeld},
        {"a ,", 297, 1, Read},
    };
    for (const auto &c : cases)
        for (const bool check : {false, true}) {
            const std::vector<int32_t> path{0, c.Alternative, c.Option};
            const auto made = ReplayEveryWay(grammar, QString::fromUtf8(c.Text), wide, path, check);
            const std::string where = std::string(c.Text) + " / " + std::to_string(c.Alternative) + " / " +
                                      std::to_string(c.Option) + " / " + std::to_string(check);
            EXPECT_EQ(made[0], made[1]) << where;
            EXPECT_EQ(made[0], made[2]) << where;
            const bool read = c.Outcome == Read || (c.Outcome == OtherKind && !check);
            EXPECT_EQ(made[0].Error.empty(), read) << where << " " << made[0].Error;
            if (read) {
                EXPECT_EQ(made[0].LastToken, c.Alternative % 3 + c.Option) << where;
            }
        }
}

TEST(GrammarReplay, EveryTokenOfALongRunHasItsKindChecked)
{
    // Tokens one after another are made a run at a time, and their kinds checked a run at a time. Of nine
    // tokens in a row (more than one block of a run), each in turn is of another kind: made at once or as
    // read, the replay that checks fails at that token alike, the one that does not reads on; the text
    // as the grammar has it reads either way.
    TvqGrammar grammar;
    const TvqRule row = grammar.Rule("row");
    TvqGrammarExpr e = T(kIdent);
    for (int i = 0; i < 4; ++i)
        e = e + T(kComma) + T(kIdent);
    grammar.Define(row, e);
    grammar.Start(row);
    grammar.Finish();
    const QStringList tokens = QStringLiteral("a , b , c , d , e").split(' ');
    for (int changed = -1; changed < tokens.size(); ++changed) {
        QStringList text = tokens;
        if (changed >= 0)
            text[changed] = text[changed] == "," ? "x" : ",";
        for (const bool check : {false, true}) {
            const auto made = ReplayEveryWay(grammar, text.join(' '), row, {0}, check);
            const std::string where = text.join(' ').toStdString() + " / " + std::to_string(check);
            EXPECT_EQ(made[0], made[1]) << where;
            EXPECT_EQ(made[0], made[2]) << where;
            EXPECT_EQ(made[0].Error.starts_with("replay consumed a token"), check && changed >= 0)
                << where << " " << made[0].Error;
        }
    }
}

TEST(GrammarReplay, ARuleThatEndsInItselfReplaysAlikeHoweverDeep)
{
    // A rule that leaves no start or end event and ends in a reference to itself is read as deep as its
    // text goes, its own reference the last of its body: made at once or as read, a list of one to
    // three hundred items (past the program's first room for callers) leaves the same events, last
    // token, decisions read and error, with its path whole, cut short, or with a decision it cannot hold
    // deep inside.
    TvqGrammar grammar;
    const TvqRule top = grammar.Rule("top");
    const TvqRule list = grammar.Rule("list", true);
    grammar.Define(list, T(kIdent) + Opt(T(kComma) + N(list)));
    grammar.Define(top, N(list) + T(kInt));
    grammar.Start(top);
    grammar.Finish();
    for (const int items : {1, 2, 3, 70, 300}) {
        QStringList text;
        std::vector<int32_t> path{0};
        for (int i = 0; i < items; ++i) {
            text << QStringLiteral("a");
            if (i + 1 < items)
                text << QStringLiteral(",");
            path.push_back(i + 1 < items ? 1 : 0);
        }
        text << QStringLiteral("7");
        std::vector<int32_t> changed = path;
        changed[changed.size() / 2] = 2;
        const std::vector<int32_t> paths[] = {
            path, std::vector<int32_t>(path.begin(), path.begin() + std::ptrdiff_t(path.size() / 2)),
            changed};
        for (const std::vector<int32_t> &p : paths)
            for (const bool check : {false, true}) {
                const auto made = ReplayEveryWay(grammar, text.join(' '), top, p, check);
                const std::string where =
                    std::to_string(items) + " / " + std::to_string(p.size()) + " / " + std::to_string(check);
                EXPECT_EQ(made[0], made[1]) << where;
                EXPECT_EQ(made[0], made[2]) << where;
                EXPECT_EQ(made[0].Error.empty(), &p == &paths[0]) << where << " " << made[0].Error;
            }
    }
}

TEST(GrammarReplay, AMovedReplayReadsOnWhereItsSourceStopped)
{
    // A replay is handed on by moving it (the parser returns it by value): the new one reads the events
    // after those its source read, made at once or as read, and the source is left at its end.
    const QString text = QStringLiteral("select a x, b from t where a = 1 and not (b = 2 or c = 3)");
    const Outcome o = Recognize(text, g().Select);
    ASSERT_TRUE(o.Accepted);
    std::vector<int32_t> path = ReplayPath(o);
    const std::vector<std::pair<int, int>> whole =
        ReplayDecisions(text, g().Select, path, kAtOnce, true).Events;
    ASSERT_GT(whole.size(), 20u);
    for (const TMade made : kMadeWays)
        for (const std::size_t read : {std::size_t(0), std::size_t(1), std::size_t(7), whole.size() - 1}) {
            Parse p(text);
            BeginReplayOf(p, path, made);
            TvqReplay first = p.Parser.Replay(g().Select);
            for (std::size_t i = 0; i < read; ++i)
                ReadEvent(first, whole[i]);
            TvqReplay second(std::move(first));
            EXPECT_TRUE(first.AtEnd());
            ReadEvent(second, whole[read]);
            TvqReplay third(p.Parser);
            third = std::move(second);
            EXPECT_TRUE(second.AtEnd());
            std::vector<std::pair<int, int>> rest;
            for (const TvqReplay::TEvent &e : third.Events())
                rest.emplace_back(int(e.Kind), int(e.Value));
            const std::vector<std::pair<int, int>> unread(whole.begin() + std::ptrdiff_t(read) + 1,
                                                          whole.end());
            EXPECT_EQ(rest, unread) << made << " / " << read;
        }
}

TEST(GrammarReplay, EveryReadPastTheLastEventFails)
{
    // Past the last event of a replay, made at once or as read, and of one a move left behind or that
    // never had events, every kind of read raises: none takes what stands after the events.
    const QString text = QStringLiteral("select a from t where a = 1");
    const Outcome o = Recognize(text, g().Select);
    ASSERT_TRUE(o.Accepted);
    const std::vector<int32_t> path = ReplayPath(o);
    const std::vector<std::pair<int, int>> whole =
        ReplayDecisions(text, g().Select, path, kAtOnce, true).Events;
    ASSERT_GT(whole.size(), 10u);
    const struct
    {
        const char *Name;
        void (*Read)(TvqReplay &);
    } reads[] = {
        {"enter", [](TvqReplay &R) { R.Enter(g().Select); }},
        {"leave", [](TvqReplay &R) { R.Leave(g().Select); }},
        {"decision", [](TvqReplay &R) { R.Decision(); }},
        {"token", [](TvqReplay &R) { R.Token(); }},
        {"skip", [](TvqReplay &R) { R.Skip(); }},
        {"skip rule", [](TvqReplay &R) { R.SkipRule(g().Select); }},
    };
    for (const TMade made : kMadeWays)
        for (const auto &read : reads) {
            Parse p(text);
            BeginReplayOf(p, path, made);
            TvqReplay r = p.Parser.Replay(g().Select);
            for (const auto &[kind, value] : whole) {
                if (kind == TvqReplay::evEnter)
                    r.Enter(TvqRule{value});
                else if (kind == TvqReplay::evLeave)
                    r.Leave(TvqRule{value});
                else if (kind == TvqReplay::evDecision)
                    EXPECT_EQ(r.Decision(), value);
                else
                    r.Skip();
            }
            EXPECT_TRUE(r.AtEnd());
            EXPECT_FALSE(r.AtEnter(g().Select));
            EXPECT_THROW(read.Read(r), EvqGrammarError) << read.Name << " " << made;
            EXPECT_TRUE(r.Events().empty());
            TvqReplay moved(std::move(r));
            EXPECT_THROW(read.Read(moved), EvqGrammarError) << read.Name << " " << made;
            EXPECT_THROW(read.Read(r), EvqGrammarError) << read.Name << " " << made;
            moved.Finish();
            EXPECT_THROW(read.Read(moved), EvqGrammarError) << read.Name << " " << made;
            TvqReplay none(p.Parser);
            EXPECT_THROW(read.Read(none), EvqGrammarError) << read.Name << " " << made;
            EXPECT_TRUE(none.AtEnd());
        }
}

TEST(GrammarReplay, OneParsersReplaysCheckTheTokensKindsAsSetForEach)
{
    // A parser's replays keep what they compiled from one to the next; whether a replay checks its
    // tokens' kinds is set for each. A path replayed over a text whose last token is of another kind
    // fails where it checks and reads on where it does not, turn by turn on one parser, with the events,
    // last token, decisions read and error of a parser of its own.
    const Outcome o = Recognize(QStringLiteral("select a from t where a = 1"), g().Select);
    ASSERT_TRUE(o.Accepted);
    const std::vector<int32_t> path = ReplayPath(o);
    const QString other = QStringLiteral("select a from t where a = b");
    for (const TMade made : kMadeWays) {
        Parse p(other);
        for (const bool check : {true, false, true, false, false, true}) {
            const Replayed r = ReplayWith(p.Parser, g().Select, path, made, check);
            EXPECT_EQ(r.Error.starts_with("replay consumed a token"), check) << made << " / " << check;
            EXPECT_EQ(r, ReplayDecisions(other, g().Select, path, made, check)) << made << " / " << check;
        }
    }
}

TEST(GrammarReplay, EveryParserOfAGrammarRunsTheOneProgramItsFirstReplayMade)
{
    // A parser made for one statement compiles no replay program: the grammar's is made at its first
    // replay, whichever parser and thread that is, and every parser of the grammar runs it from then on
    // (each table of the run's operations, checked and not, has its own), with the events of the walk.
    const QString text = QStringLiteral("select a, b from t where a = (1 + 2) * 3");
    const Outcome o = Recognize(text, g().Select);
    ASSERT_TRUE(o.Accepted);
    const std::vector<int32_t> path = ReplayPath(o);
    const Replayed walked = ReplayDecisions(text, g().Select, path, kWalkedAsRead, true);
    for (const bool check : {true, false}) {
        std::vector<const void *> run;
        for (int n = 0; n < 3; ++n) {
            TestScanner scanner;
            scanner.ScanText(text);
            TestParser parser(&scanner);
            EXPECT_EQ(parser.ReplayCodeRun(), nullptr);
            EXPECT_EQ(ReplayWith(parser, g().Select, path, kAtOnce, check), walked) << check;
            run.push_back(parser.ReplayCodeRun());
        }
        ASSERT_NE(run[0], nullptr);
        EXPECT_EQ(run[1], run[0]) << check;
        EXPECT_EQ(run[2], run[0]) << check;
    }
    // A grammar no parser replayed yet, replayed first by parsers on four threads at once: one program,
    // made once, for all of them.
    const Grammar fresh;
    std::vector<Replayed> replayed(4);
    std::vector<const void *> run(4);
    std::vector<std::thread> threads;
    for (std::size_t n = 0; n < replayed.size(); ++n)
        threads.emplace_back([&, n] {
            TestScanner scanner;
            scanner.ScanText(text);
            TestParser parser(fresh.G, &scanner);
            replayed[n] = ReplayWith(parser, fresh.Select, path, kAtOnce, true);
            run[n] = parser.ReplayCodeRun();
        });
    for (std::thread &t : threads)
        t.join();
    for (std::size_t n = 0; n < replayed.size(); ++n) {
        EXPECT_EQ(replayed[n], walked) << n;
        EXPECT_EQ(run[n], run[0]) << n;
    }
}

TEST(GrammarReplay, ATokenReadIsTheScannersTokenAtItsIndexAndTheEndTokenPastTheText)
{
    // The replay looks tokens up in the scanner's own tables; an index the text does not hold (a path
    // replayed over a shorter text, which a parse never does) gives the end token, as the scanner does.
    const QString text = QStringLiteral("select a, b from t where a = 1");
    const Outcome o = Recognize(text, g().Select);
    ASSERT_TRUE(o.Accepted);
    std::vector<int32_t> path = ReplayPath(o);
    const std::vector<std::pair<int, int>> events =
        ReplayDecisions(text, g().Select, path, kAtOnce, false).Events;
    for (const QString &scanned : {text, QStringLiteral("select a, b")})
        for (const TMade made : kMadeWays) {
            Parse p(scanned);
            p.Parser.CheckReplayTokens = false;
            BeginReplayOf(p, path, made);
            TvqReplay r = p.Parser.Replay(g().Select);
            int past = 0;
            for (const auto &[kind, value] : events) {
                if (kind == TvqReplay::evEnter)
                    r.Enter(TvqRule{value});
                else if (kind == TvqReplay::evLeave)
                    r.Leave(TvqRule{value});
                else if (kind == TvqReplay::evDecision)
                    r.Decision();
                else {
                    past += value >= p.Scanner.TokenCount();
                    EXPECT_EQ(r.Token(), p.Scanner.GetToken(value)) << scanned.toStdString() << " " << value;
                }
            }
            r.Finish();
            EXPECT_EQ(past > 0, scanned != text);
        }
}

TEST(GrammarReplay, ALoneTokenIsTakenWithItsRuleOrDecisionExactlyWhereItsEventsComeNext)
{
    // TakeLoneToken reads a rule's start, the decision asked for, one token and the rule's end at once
    // where those four come next, and nothing elsewhere, so that the builder reads on event by event.
    // Tried before every event of each replay, made at once or as read: where it takes, it returns the
    // scanner's token and the events after the four are left; where it does not, all are left. Made at
    // once it takes at exactly the places counted here; as read, where they are made, at most there.
    // TakeDecisionToken, the same read for an inline rule, takes the decision and one token alone.
    const struct
    {
        const char *Text;
        TvqRule Start;
        TvqRule Rule;
        int32_t Alternative;
        int Places;
        int DecisionPlaces;
    } cases[] = {
        {"select a, s.b x, 2 from t, u.v where a = 1", g().Select, g().Name, 0, 3, 4},
        // A dotted name's decision and first token match; its end comes two tokens later.
        {"select a, s.b x, 2 from t, u.v where a = 1", g().Select, g().Name, 1, 0, 7},
        {"select a, s.b x, 2 from t, u.v where a = 1", g().Select, g().Factor, 2, 2, 2},
        // Another number, and a name read by a rule of its own.
        {"select a, s.b x, 2 from t, u.v where a = 1", g().Select, g().Factor, 3, 0, 0},
        {"select a, s.b x, 2 from t, u.v where a = 1", g().Select, g().Factor, 1, 0, 7},
        {"a", g().Ident, g().Ident, 0, 1, 1},
        {"a", g().Ident, g().Ident, 1, 0, 0},
        {"\"a\"", g().Ident, g().Ident, 1, 1, 1},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        const Outcome o = Recognize(text, c.Start);
        ASSERT_TRUE(o.Accepted) << c.Text;
        const std::vector<int32_t> path = ReplayPath(o);
        const std::vector<std::pair<int, int>> whole =
            ReplayDecisions(text, c.Start, path, kAtOnce, true).Events;
        for (const bool lone : {true, false})
            for (const TMade made : kMadeWays) {
                int places = 0;
                // The events the read takes: the rule's start and end around the decision and token, or two.
                const std::size_t skip = lone ? 1 : 0, count = lone ? 4 : 2;
                for (std::size_t at = 0; at <= whole.size(); ++at) {
                    const bool there =
                        at + count - 1 < whole.size() &&
                        (!lone || (whole[at] == std::pair(int(TvqReplay::evEnter), c.Rule.Index) &&
                                   whole[at + 3] == std::pair(int(TvqReplay::evLeave), c.Rule.Index))) &&
                        whole[at + skip] == std::pair(int(TvqReplay::evDecision), int(c.Alternative)) &&
                        whole[at + skip + 1].first == TvqReplay::evToken;
                    Parse p(text);
                    BeginReplayOf(p, path, made);
                    TvqReplay r = p.Parser.Replay(c.Start);
                    for (std::size_t i = 0; i < at; ++i)
                        ReadEvent(r, whole[i]);
                    const TvqToken *taken =
                        lone ? r.TakeLoneToken(c.Rule, c.Alternative) : r.TakeDecisionToken(c.Alternative);
                    if (made == kAtOnce) {
                        EXPECT_EQ(taken != nullptr, there) << c.Text << " at " << at;
                    } else if (!there) {
                        EXPECT_EQ(taken, nullptr) << c.Text << " at " << at;
                    }
                    if (taken) {
                        EXPECT_EQ(taken, p.Scanner.GetToken(whole[at + skip + 1].second))
                            << c.Text << " at " << at;
                    }
                    places += taken != nullptr;
                    std::vector<std::pair<int, int>> rest;
                    for (const TvqReplay::TEvent &e : r.Events())
                        rest.emplace_back(int(e.Kind), int(e.Value));
                    const std::ptrdiff_t left =
                        std::ptrdiff_t(std::min(whole.size(), at + (taken ? count : 0)));
                    const std::vector<std::pair<int, int>> unread(whole.begin() + left, whole.end());
                    EXPECT_EQ(rest, unread) << c.Text << " at " << at << " " << made;
                }
                if (made == kAtOnce) {
                    EXPECT_EQ(places, lone ? c.Places : c.DecisionPlaces) << c.Text << " " << c.Alternative;
                }
            }
    }
}
