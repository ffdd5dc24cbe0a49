#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqLoopTokenSets.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Reading
{
    RecognizeResult Result;
    // The text nested too deeply, and the column of the token the error names.
    bool TooDeep = false;
    int TooDeepColumn = -1;
};

// Two readings of one text (with one pass and with two) agree: reading, error position, nesting error.
void ExpectSameReading(const Reading &Got, const Reading &Expected, const std::string &Where)
{
    EXPECT_EQ(Got.TooDeep, Expected.TooDeep) << Where;
    EXPECT_EQ(Got.TooDeepColumn, Expected.TooDeepColumn) << Where;
    EXPECT_EQ(Got.Result.Accepted, Expected.Result.Accepted) << Where;
    EXPECT_EQ(Got.Result.Decisions, Expected.Result.Decisions) << Where;
    EXPECT_EQ(Got.Result.ErrorAt.toStdString(), Expected.Result.ErrorAt.toStdString()) << Where;
}

Reading Read(TvqGrammarParser &Parser, TvqBaseScanner &Scanner, const QString &Text, bool TwoPasses)
{
    Scanner.ScanText(Text);
    Parser.ResetStatistics();
    Parser.TwoPasses = TwoPasses;
    Reading r;
    try {
        r.Result = RecognizeWith(Parser, Scanner, Parser.Rules().SelectStatement);
    } catch (const EvqSQLError &e) {
        r.TooDeep = true;
        r.TooDeepColumn = e.TokenColumn();
    }
    return r;
}

// Kept rule results and loop rests only save work: each text reads alike with and without them, with two
// recognitions and with one (where DB2 reads a CASE before WHEN as a name too).
void ExpectKeptResultsChangeNoReading(TvqGrammarParser &Parser, TvqBaseScanner &Scanner,
                                      const QString &Dialect, std::span<const QString> Texts)
{
    for (const bool twoPasses : {true, false}) {
        for (const QString &text : Texts) {
            const std::string where =
                Dialect.toStdString() + (twoPasses ? "" : ", one pass") + ": " + text.toStdString();
            Parser.ReuseRuleResults = false;
            const Reading unkept = Read(Parser, Scanner, text, twoPasses);
            Parser.ReuseRuleResults = true;
            ExpectSameReading(Read(Parser, Scanner, text, twoPasses), unkept, where);
        }
    }
}

// Numbers below Count in a fixed sequence from Seed (a linear congruential generator), for random texts
// that are the same in every run.
class TFixedSequence
{
public:
    explicit TFixedSequence(uint64_t Seed) : FState(Seed) {}
    int operator()(int Count)
    {
        FState = FState * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((FState >> 33) % static_cast<uint64_t>(Count));
    }

private:
    uint64_t FState;
};

// Join lists of up to a dozen parts, mixed at random (a fixed sequence): join words that also stand as
// aliases and those that do not, plain JOIN, CROSS JOIN and commas, aliases, ON closing some joins in
// between and some at the tail, bracketed joins and derived tables, a second select after UNION.
class JoinListTexts
{
public:
    QString Next()
    {
        QString text = QStringLiteral("SELECT * FROM a");
        const int parts = 1 + Pick(12);
        int open = 0;
        for (int i = 0; i < parts; ++i) {
            static const char *const kJoins[] = {" RIGHT JOIN ",      " LEFT JOIN ",  " JOIN ",
                                                 " INNER JOIN ",      " CROSS JOIN ", ", ",
                                                 " LEFT OUTER JOIN ", " FULL JOIN ",  " RIGHT HASH JOIN "};
            const int join = Pick(12);
            text += QLatin1String(kJoins[join < 9 ? join : join % 3]);
            ++open;
            switch (Pick(10)) {
            case 0:
                text += QStringLiteral("(u RIGHT JOIN v JOIN w ON 1 = 1)");
                break;
            case 1:
                text += QStringLiteral("(SELECT * FROM u JOIN v RIGHT JOIN w ON 2 = 2) d");
                break;
            default:
                text += QStringLiteral("t") + QString::number(i);
                break;
            }
            if (Pick(5) == 0)
                text += QStringLiteral(" x");
            for (int on = Pick(4) == 0 ? 1 + Pick(2) : 0; on > 0 && open > 0; --on, --open)
                text += QStringLiteral(" ON c = 1");
        }
        for (int on = Pick(open + 2); on > 0; --on)
            text += QStringLiteral(" ON c = 1");
        if (Pick(6) == 0)
            text += QStringLiteral(" UNION SELECT * FROM b RIGHT JOIN c JOIN d ON 1 = 1");
        return text;
    }

private:
    TFixedSequence Pick{46};
};

// Levels CASEs nested in THEN around Inner, each closed by ELSE 0 END, then Tail.
QString NestedCases(int Levels, const QString &Inner = QStringLiteral("1"),
                    const QString &Tail = QStringLiteral(" FROM t"))
{
    QString text = QStringLiteral("SELECT ");
    for (int i = 0; i < Levels; ++i)
        text += QStringLiteral("CASE WHEN a = %1 THEN ").arg(i);
    text += Inner;
    for (int i = 0; i < Levels; ++i)
        text += QStringLiteral(" ELSE 0 END");
    return text + Tail;
}

// The text read as a select statement, its tree built and written back by the default builder; "error
// at N" where it is refused.
QString ReadAndWrite(ProviderParser &Made, const QString &Text)
{
    Made.Scanner->ScanText(Text);
    TvqGrammarParser &parser = *Made.Parser;
    parser.ResetFurthest();
    const std::unique_ptr<TvqWayPointsList, void (*)(TvqWayPointsList *)> paths(
        TvqQBWayPointListsCache::Acquire(), &TvqQBWayPointListsCache::Release);
    paths->Add(NewWayPoint(nullptr, 0));
    parser.RecognizeSelectStatement(*paths);
    parser.Expect(*paths, 0);
    if (paths->IsEmpty())
        return QStringLiteral("error at %1").arg(parser.ErrorTokenIndex());
    parser.BeginReplay(paths->GetItem(0));
    parser.NextDecision();
    const std::unique_ptr<TSQLSelectStatement> tree = Made.Base->BuildSelectStatement();
    parser.BeginReplay(nullptr);
    return Regenerate(*Made.Context, tree.get());
}

} // namespace

TEST(JoinLists, FirstRecognitionReadsAsOne)
{
    // The guards of the first recognition drop only readings that are not the one read: with them (and
    // the second recognition where the first finds none) every text reads as with a single recognition,
    // to the same decisions or the same error.
    RegisterSyntaxProviders();
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        TvqGrammarParser *parser = made.Parser;
        ASSERT_NE(parser, nullptr) << dialect.toStdString();
        TvqBaseScanner *scanner = made.Scanner.get();
        JoinListTexts texts;
        int accepted = 0;
        for (int i = 0; i < 1000; ++i) {
            const QString text = texts.Next();
            const std::string where = dialect.toStdString() + ": " + text.toStdString();
            const Reading once = Read(*parser, *scanner, text, false);
            const Reading twice = Read(*parser, *scanner, text, true);
            ExpectSameReading(twice, once, where);
            accepted += once.Result.Accepted ? 1 : 0;
        }
        // The texts are written for the joins of Sybase and MySQL: those read many of them.
        if (dialect == u"sybase" || dialect == u"mysql") {
            EXPECT_GT(accepted, 150) << dialect.toStdString();
        }
    }
}

TEST(LongChains, GrowLinearlyInEveryDialect)
{
    RegisterSyntaxProviders();
    const std::vector<CorpusEntry> entries = ReadCorpus(QStringLiteral("chains.txt"));
    ASSERT_FALSE(entries.empty());
    for (const CorpusEntry &e : entries) {
        const auto &[start, pattern] = e.Fields.front();
        ASSERT_EQ(start, u"select") << e.Where.toStdString();
        ASSERT_FALSE(Repeated(pattern, 1).isEmpty()) << e.Where.toStdString() << ": no {...} to repeat";
        const int pieces = e.Has(QStringLiteral("pieces")) ? e.Value(QStringLiteral("pieces")).toInt() : 25;
        const double bound =
            e.Has(QStringLiteral("growth")) ? e.Value(QStringLiteral("growth")).toDouble() : 5;
        const bool refused = e.Value(QStringLiteral("refused")) == u"*";
        for (const QString &dialect : SyntaxProviderShortNames()) {
            const std::string where = e.Where.toStdString() + " (" + dialect.toStdString() + ")";
            std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
            ProviderParser made(*provider);
            TvqGrammarParser *parser = made.Parser;
            ASSERT_NE(parser, nullptr) << where;
            TvqBaseScanner *scanner = made.Scanner.get();
            const QString shortText = Repeated(pattern, pieces);
            const Reading once = Read(*parser, *scanner, shortText, false);
            const Reading small = Read(*parser, *scanner, shortText, true);
            ExpectSameReading(small, once, where);
            const Reading large = Read(*parser, *scanner, Repeated(pattern, 4 * pieces), true);
            if (refused) {
                EXPECT_FALSE(small.Result.Accepted || large.Result.Accepted) << where << ": accepted";
            } else if (!small.Result.Accepted || !large.Result.Accepted) {
                continue;
            }
            const double growth = static_cast<double>(large.Result.ReusedRuleEntries) /
                                  static_cast<double>(std::max<int64_t>(1, small.Result.ReusedRuleEntries));
            EXPECT_LE(growth, bound) << where << ": " << small.Result.ReusedRuleEntries << " -> "
                                     << large.Result.ReusedRuleEntries << " entries into reused rules";
        }
    }
}

TEST(LongChains, ARefusedChainIsRefusedWhereItsFirstPieceIs)
{
    // A dialect that refuses a join chain within its first piece (SQL-89 reads CROSS and NATURAL as
    // aliases and finds no reading of the JOIN after them) refuses the chain of 4,000 pieces at the same
    // token: what follows, which no path reaches, neither moves the error nor hides it.
    RegisterSyntaxProviders();
    const QString patterns[] = {
        QStringLiteral("SELECT * FROM t0{ CROSS JOIN t}"),
        QStringLiteral("SELECT * FROM t0{ NATURAL JOIN t}"),
    };
    std::vector<std::string> refusing;
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        ASSERT_NE(made.Parser, nullptr) << dialect.toStdString();
        for (const QString &pattern : patterns) {
            const std::string where = dialect.toStdString() + ": " + pattern.toStdString();
            const Reading one = Read(*made.Parser, *made.Scanner, Repeated(pattern, 1), true);
            const int oneAt = made.Parser->ErrorTokenIndex();
            if (one.Result.Accepted || one.TooDeep || oneAt + 1 >= made.Scanner->TokenCount())
                continue;
            refusing.push_back(where);
            const Reading many = Read(*made.Parser, *made.Scanner, Repeated(pattern, 4000), true);
            EXPECT_FALSE(many.Result.Accepted || many.TooDeep) << where;
            EXPECT_EQ(made.Parser->ErrorTokenIndex(), oneAt) << where;
            EXPECT_EQ(many.Result.ErrorAt.toStdString(), one.Result.ErrorAt.toStdString()) << where;
        }
    }
    EXPECT_GE(refusing.size(), 2u) << ::testing::PrintToString(refusing);
}

TEST(LongChains, SharedPathLoggedAtEveryIterationReadsAlike)
{
    // A long text's shared path moves to the parser's log, freed as it is read: runs of way points of a
    // decision byte at a time, the rest (grafts of kept results, wide decisions such as a keyword read as a
    // name) by a walk. Logged after every loop iteration, each text reads and is written back as without
    // the log, or is refused at the same token.
    RegisterSyntaxProviders();
    const QString texts[] = {
        NestedCases(8),
        NestedCases(8, QStringLiteral("case WHEN b = 1 THEN case WHEN c = 2 THEN 1")),
        NestedCases(6, QStringLiteral("1 WHEN")),
        QStringLiteral("SELECT name, type, value, f(f(f(a, b), c), d) FROM t WHERE a = 1 AND b = 2 AND "
                       "(c = 3 OR d = 4) AND name = type"),
        QStringLiteral(
            "SELECT * FROM a RIGHT JOIN t RIGHT JOIN u ON 1 = 1 RIGHT JOIN t RIGHT JOIN u ON 1 = 1 + "
            "RIGHT JOIN t RIGHT JOIN u ON 1 = 1 WHERE x = 1 AND y = 2"),
    };
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        ASSERT_NE(made.Parser, nullptr) << dialect.toStdString();
        // One recognition too: DB2 grafts kept results where it reads a CASE before WHEN as a name.
        for (const bool twoPasses : {true, false}) {
            made.Parser->TwoPasses = twoPasses;
            for (const QString &text : texts) {
                made.Parser->LogSharedPathAfter = int64_t(1) << 40;
                const QString unlogged = ReadAndWrite(made, text);
                made.Parser->LogSharedPathAfter = 0;
                EXPECT_EQ(ReadAndWrite(made, text).toStdString(), unlogged.toStdString())
                    << dialect.toStdString() << (twoPasses ? "" : ", one pass") << ": " << text.toStdString();
            }
        }
    }
}

TEST(JoinLists, RefusedNearTheNestingLimitReadAsOne)
{
    // Join chains closed by one ON whose condition is bracketed deep and left open at its end: the first
    // recognition reads up to the last token, while the joins nested in a single recognition's readings
    // go deeper by a level each, past the limit in some. Either way the error is that of one recognition.
    // Chains longer in tokens than the limit, their JOINs just short of it and just past it.
    RegisterSyntaxProviders();
    struct Case
    {
        const char *Dialect;
        int Joins;
        int Brackets;
        const char *Tail;
        bool TooDeep;
    };
    const Case cases[] = {
        {"sybase", 100, 100, " AND", false}, {"sybase", 300, 250, " AND", true},
        {"sybase", 1500, 0, " AND", true},   {"sybase", 700, 200, " AND", true},
        {"mysql", 100, 80, " +", false},     {"mysql", 300, 170, " +", true},
        {"mysql", 1500, 0, " +", true},      {"mysql", 700, 100, " +", true},
        {"mysql", 1484, 0, " +", false},     {"mysql", 1486, 0, " +", true},
        {"sybase", 1482, 0, " AND", false},  {"sybase", 1484, 0, " AND", true},
        {"mysql", 1000, 60, " +", false},    {"mysql", 1000, 62, " +", true},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider =
            CreateSyntaxProviderByName(QLatin1String(c.Dialect));
        ProviderParser made(*provider);
        TvqGrammarParser *parser = made.Parser;
        ASSERT_NE(parser, nullptr) << c.Dialect;
        QString text = QStringLiteral("SELECT * FROM a");
        for (int i = 0; i < c.Joins; ++i)
            text += QStringLiteral(" JOIN t") + QString::number(i);
        text += QStringLiteral(" ON ") + QString(c.Brackets, u'(') + QStringLiteral("1 = 1") +
                QString(c.Brackets, u')') + QLatin1String(c.Tail);
        const std::string where = std::string(c.Dialect) + ", " + std::to_string(c.Joins) + " joins, " +
                                  std::to_string(c.Brackets) + " brackets";
        const Reading once = Read(*parser, *made.Scanner, text, false);
        const Reading twice = Read(*parser, *made.Scanner, text, true);
        EXPECT_EQ(once.TooDeep, c.TooDeep) << where;
        EXPECT_FALSE(once.Result.Accepted) << where;
        ExpectSameReading(twice, once, where);
    }
}

TEST(NestingLimit, RefusedFromTheTopAtTheTokenWhereTheLimitIsPassed)
{
    // Texts one piece past the nesting limit: the level that passes it notes the error, and every level
    // above returns with no path left, so the error is raised from the top once (thrown where the limit
    // was passed it unwound through ~1,500 frames: 30 M instructions for a 3 KB text). The error names
    // the token it named when it was thrown there, with one recognition and with two, a piece fewer still
    // reads, and the parser reads the next text.
    RegisterSyntaxProviders();
    struct Case
    {
        const char *Dialect;
        const char *Pattern;
        int Pieces;
        int Column;
    };
    const Case cases[] = {
        {"pgsql", "SELECT * FROM t WHERE 1 = x{ -.t.c + ..t.c + x}", 165, 2991},
        {"pgsql", "SELECT a FROM t WHERE {(}a = 1{)}", 213, 236},
        {"db2", "SELECT {f(}a{)} FROM t", 186, 380},
        {"universal", "SELECT {f(}a{)} FROM t", 125, 258},
        {"sybase", "SELECT a FROM t WHERE {(}a = 1{)}", 297, 320},
        {"mysql", "SELECT a FROM {(}t{)}", 746, 761},
        {"msaccess", "SELECT {(}a{)} FROM t", 186, 194},
        {"oracle", "SELECT a FROM t WHERE {a IN (SELECT a FROM t WHERE }a = 1{)}", 99, 2799},
        {"sqlite", "SELECT a FROM t WHERE {EXISTS (SELECT 1 FROM t WHERE }a = 1{)}", 166, 4988},
        {"mssql", "SELECT {CASE WHEN a = 1 THEN }1{ ELSE 0 END} FROM t", 186, 3903},
    };
    for (const Case &c : cases) {
        const std::string where = std::string(c.Dialect) + ": " + c.Pattern + " x" + std::to_string(c.Pieces);
        std::unique_ptr<TvqBaseSyntaxProvider> provider =
            CreateSyntaxProviderByName(QLatin1String(c.Dialect));
        ProviderParser made(*provider);
        TvqGrammarParser *parser = made.Parser;
        ASSERT_NE(parser, nullptr) << where;
        const QString pattern = QLatin1String(c.Pattern);
        const Reading once = Read(*parser, *made.Scanner, Repeated(pattern, c.Pieces), false);
        EXPECT_TRUE(once.TooDeep) << where;
        EXPECT_EQ(once.TooDeepColumn, c.Column) << where;
        EXPECT_EQ(parser->TooDeepRefusals(), 1) << where;
        const Reading twice = Read(*parser, *made.Scanner, Repeated(pattern, c.Pieces), true);
        ExpectSameReading(twice, once, where);
        EXPECT_GE(parser->TooDeepRefusals(), 1) << where;
        const Reading fewer = Read(*parser, *made.Scanner, Repeated(pattern, c.Pieces - 1), true);
        EXPECT_TRUE(fewer.Result.Accepted) << where;
        EXPECT_EQ(parser->TooDeepRefusals(), 0) << where;
    }
}

TEST(JoinLists, FewPathsWhereJoinsNestInManyWays)
{
    // Pairs of joins each closed by one ON, an operator after an ON in the middle taking the next RIGHT
    // as a name: up to there a JOIN may open a join closed by any of many later ON, and every loop of
    // join parts kept a path for each way at every token it went on to (Sybase, 100 pairs: 107 M
    // instructions, 200 pairs 840 M). The paths at a token an earlier one of the loop stood at are
    // dropped: as many live paths at four times the length, and the reading of a single recognition.
    RegisterSyntaxProviders();
    const QString pattern = QStringLiteral(
        "SELECT * FROM a{ RIGHT JOIN t RIGHT JOIN u ON 1 = 1} +{ RIGHT JOIN t RIGHT JOIN u ON 1 = 1}");
    for (const QString &dialect : SyntaxProviderShortNames()) {
        const std::string where = dialect.toStdString();
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        TvqGrammarParser *parser = made.Parser;
        ASSERT_NE(parser, nullptr) << where;
        const QString shortText = Repeated(pattern, 10);
        const Reading once = Read(*parser, *made.Scanner, shortText, false);
        const Reading small = Read(*parser, *made.Scanner, shortText, true);
        ExpectSameReading(small, once, where);
        const int smallPeak = parser->PeakListSize();
        Read(*parser, *made.Scanner, Repeated(pattern, 40), true);
        EXPECT_LE(parser->PeakListSize(), smallPeak + 4) << where;
    }
}

TEST(JoinLists, OrderKeysReadEachLoopRestOnce)
{
    // The same pairs: the results kept for each join part at many tokens are laid out by their paths'
    // order keys, and each such path ends in the rests of the join loop kept from later pairs, one
    // grafted in the next. Each key read the decisions of every rest it went through anew, so the
    // decisions read grew with the square of the pairs (Sybase, 100 -> 400 pairs: 1.6 M -> 15.9 M
    // instructions in keys). A rest's iterations are keyed once, as one entry spliced in where keys are
    // compared: the same layout, and the same reading as without kept results.
    RegisterSyntaxProviders();
    const QString pattern = QStringLiteral(
        "SELECT * FROM a{ RIGHT JOIN t RIGHT JOIN u ON 1 = 1} +{ RIGHT JOIN t RIGHT JOIN u ON 1 = 1}");
    const QString texts[] = {
        Repeated(pattern, 3),
        Repeated(pattern, 8),
        // Refused at the end, and at a JOIN no reading takes.
        Repeated(pattern, 8) + QStringLiteral(" +"),
        Repeated(pattern, 8) + QStringLiteral(" JOIN v"),
    };
    for (const QString &dialect : SyntaxProviderShortNames()) {
        const std::string where = dialect.toStdString();
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        TvqGrammarParser *parser = made.Parser;
        ASSERT_NE(parser, nullptr) << where;
        ExpectKeptResultsChangeNoReading(*parser, *made.Scanner, dialect, texts);
        Read(*parser, *made.Scanner, Repeated(pattern, 20), true);
        const int64_t small = parser->OrderKeyDecisionsRead();
        Read(*parser, *made.Scanner, Repeated(pattern, 80), true);
        const int64_t large = parser->OrderKeyDecisionsRead();
        EXPECT_LE(large, 5 * std::max<int64_t>(small, 100))
            << where << ": " << small << " -> " << large << " decisions read for order keys";
    }
}

TEST(JoinLists, LoopsKeepTokensOnlyWhereTheyLeaveSeveralPaths)
{
    // A loop keeps the tokens its paths stood at (to drop a path that stands where an earlier one stood)
    // only from an iteration that leaves several paths: on a thread of its own, a text whose lists and
    // chains read on one path leaves no set kept, joins that nest in many ways do; the reading is that of
    // a single recognition either way.
    RegisterSyntaxProviders();
    struct Case
    {
        const char *Text;
        // Dialects where the loops keep tokens (none: in no dialect).
        std::vector<const char *> Keeping;
    };
    const Case cases[] = {
        {"SELECT a FROM t WHERE x = 1 AND y = 2 AND z = 3 OR w = 4 ORDER BY a, b", {}},
        // (Its options part at the token after the next, so it reads on one path too.)
        {"SELECT * FROM a JOIN t ON 1 = 1 JOIN u ON 1 = 1", {}},
        {"SELECT * FROM a RIGHT JOIN t RIGHT JOIN u ON 1 = 1 RIGHT JOIN t RIGHT JOIN u ON 1 = 1 + RIGHT JOIN "
         "t RIGHT JOIN u ON 1 = 1",
         {"sybase"}},
    };
    for (const Case &c : cases) {
        for (const QString &dialect : SyntaxProviderShortNames()) {
            const std::string where = dialect.toStdString() + ": " + c.Text;
            std::size_t held = 0;
            std::thread reader([&] {
                std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
                ProviderParser made(*provider);
                TvqGrammarParser *parser = made.Parser;
                ASSERT_NE(parser, nullptr) << where;
                const QString text = QLatin1String(c.Text);
                const Reading once = Read(*parser, *made.Scanner, text, false);
                const Reading twice = Read(*parser, *made.Scanner, text, true);
                ExpectSameReading(twice, once, where);
                held = LoopTokenSetsHeld();
            });
            reader.join();
            bool keeping = false;
            for (const char *d : c.Keeping)
                keeping = keeping || dialect == QLatin1String(d);
            if (keeping) {
                EXPECT_GT(held, 0u) << where;
            } else {
                EXPECT_EQ(held, 0u) << where;
            }
        }
    }
}

TEST(Nestings, LoopsGraftNoPathTheyDrop)
{
    // CASEs nested in THEN. DB2 also reads CASE as a name, which the CASE around it goes on after with its
    // next WHEN: the run kept for each CASE reads every later one so, and each such iteration of its WHEN
    // loop grafted all the kept paths of the Expression after its THEN (one per END that CASE may close
    // at) only for the loop to drop them, as they stand where its first iteration's paths stood: 10 -> 40
    // levels grafted 474 -> 23,699 paths. Now those the kept runs hold, quadratic in the depth (a path
    // per pair of CASE and END it may close): 355 -> 6,790. The readings stay those without kept results,
    // including texts where CASE is a name.
    RegisterSyntaxProviders();
    const QString texts[] = {
        NestedCases(6),
        QStringLiteral(
            "SELECT CASE WHEN a = 1 THEN case WHEN b = 2 THEN CASE WHEN c = 3 THEN case WHEN d = 4 "
            "THEN 5 ELSE 6 END END FROM t"),
        QStringLiteral("SELECT CASE WHEN a = 1 THEN CASE WHEN b = 2 THEN case WHEN c = 3 THEN 4 END ELSE "
                       "CASE WHEN d = 4 THEN case WHEN e = 5 THEN 6 END END END FROM t"),
        QStringLiteral("SELECT CASE WHEN a = 1 THEN CASE WHEN b = 2 THEN case WHEN c = 3 THEN 4 END END END "
                       "FROM t"),
    };
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        TvqGrammarParser *parser = made.Parser;
        ASSERT_NE(parser, nullptr) << dialect.toStdString();
        ExpectKeptResultsChangeNoReading(*parser, *made.Scanner, dialect, texts);
        // Measured in one recognition, where DB2 reads a CASE before WHEN as a name too (the first of
        // two does not).
        Read(*parser, *made.Scanner, NestedCases(10), false);
        const int64_t small = parser->ReusedPathsGrafted();
        const Reading large = Read(*parser, *made.Scanner, NestedCases(40), false);
        if (!large.Result.Accepted)
            continue;
        EXPECT_LE(parser->ReusedPathsGrafted(), 24 * std::max<int64_t>(small, 10))
            << dialect.toStdString() << ": " << small << " -> " << parser->ReusedPathsGrafted()
            << " paths grafted";
        // The rest of a WHEN loop, kept where a later CASE read as a name begins an iteration, starts
        // from the set of the loop that kept it: its first iteration grafts no path of the kept Expression
        // after its THEN that stands where that loop's first iteration stood, at an END (every graft of
        // the rest dropped those). DB2, paths grafted per pair of CASE and END at 10, 40 and 80 levels:
        // 3.7, 3.2, 3.1 before; 3.3, 2.4, 2.2 now.
        if (dialect == QLatin1String("db2")) {
            for (const int levels : {40, 80}) {
                Read(*parser, *made.Scanner, NestedCases(levels), false);
                const int64_t pairs = levels * (levels + 1) / 2;
                EXPECT_LE(parser->ReusedPathsGrafted() * 2, pairs * 5)
                    << levels << " levels: " << parser->ReusedPathsGrafted() << " paths grafted";
            }
        }
    }
}

TEST(Nestings, CaseBeforeWhenOpensANestingWhereItCan)
{
    // DB2 reads CASE as a name, so a CASE in a THEN followed by WHEN could also be a name the CASE
    // around it goes on after: every CASE could close at each END after it, a kept reading per pair (80
    // levels: 6,699 paths grafted). The first recognition reads such a CASE as opening a nesting; texts
    // that read only with the name keep their reading (a second recognition finds it, also where the
    // nested reading fails only at the end) and refused ones their error position; a text that reads
    // both ways reads nested.
    RegisterSyntaxProviders();
    struct Case
    {
        QString Text;
        // What the text reads as, written back; empty where one recognition without the first's guards
        // reads it alike (a name-only or refused text).
        const char *Nested;
    };
    const Case cases[] = {
        {QStringLiteral("SELECT CASE WHEN a = 1 THEN case WHEN b = 2 THEN 3 END FROM t"), ""},
        {QStringLiteral("SELECT a FROM t WHERE x = CASE WHEN a = 1 THEN case WHEN b = 2 THEN 3 END"), ""},
        {QStringLiteral("SELECT CASE WHEN a = 1 THEN case WHEN b = 2 THEN 3 END FROM t WHERE"), ""},
        {QStringLiteral("SELECT CASE WHEN a = 1 THEN case WHEN b = 2 THEN 3 END END"), ""},
        {QStringLiteral(
             "SELECT CASE WHEN a = 1 THEN case WHEN b = 2 THEN CASE WHEN c = 3 THEN case WHEN d = 4 "
             "THEN 5 ELSE 6 END END FROM t"),
         ""},
        {QStringLiteral("SELECT case WHEN FROM t"), ""},
        {NestedCases(6), ""},
        {NestedCases(6, QStringLiteral("case WHEN b = 1 THEN 2")), ""},
        {QStringLiteral("SELECT CASE WHEN x = 1 THEN case WHEN y = 2 THEN 1 END END FROM t"),
         "Select Case When x = 1 Then Case When y = 2 Then 1 End End From t"},
    };
    std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(QStringLiteral("db2"));
    ProviderParser made(*provider);
    TvqGrammarParser *parser = made.Parser;
    ASSERT_NE(parser, nullptr);
    for (const Case &c : cases) {
        const std::string where = c.Text.toStdString();
        const Reading twice = Read(*parser, *made.Scanner, c.Text, true);
        if (*c.Nested) {
            EXPECT_TRUE(twice.Result.Accepted) << where;
            std::unique_ptr<TastNode> node = ParseFrom(*made.Context, QStringLiteral("select"), c.Text);
            EXPECT_EQ(Regenerate(*made.Context, node.get()).toStdString(), c.Nested) << where;
        } else {
            ExpectSameReading(twice, Read(*parser, *made.Scanner, c.Text, false), where);
        }
    }
    // Paths grafted from kept results grow with the levels, not with the pairs of CASE and END.
    Read(*parser, *made.Scanner, NestedCases(40), true);
    const int64_t small = parser->ReusedPathsGrafted();
    const Reading large = Read(*parser, *made.Scanner, NestedCases(80), true);
    EXPECT_TRUE(large.Result.Accepted);
    EXPECT_LE(parser->ReusedPathsGrafted(), 2 * small + 40)
        << small << " -> " << parser->ReusedPathsGrafted();
}

TEST(Nestings, AlikeOperandsAfterManyEndsGraftInOrder)
{
    // CASEs nested in THEN, where DB2 also reads CASE as a name: each ELSE is entered from every END a
    // CASE around it may close at, by paths at many tokens at once. Where the operand kept at each of
    // those tokens is one path of one token, alike at every token, the grafts go in the order of the
    // entering paths instead of being laid out by order key. The readings stay those without kept
    // results where the operands are alike, where they differ from level to level (a name, END, CASE, a
    // sum, a call) and in refused texts.
    RegisterSyntaxProviders();
    const auto closings = [](std::initializer_list<const char *> Operands) {
        QString text = QStringLiteral("SELECT ");
        for (std::size_t i = 0; i < Operands.size(); ++i)
            text += QStringLiteral("CASE WHEN a = %1 THEN ").arg(i);
        text += QStringLiteral("1");
        for (const char *operand : Operands)
            text += QStringLiteral(" ELSE %1 END").arg(QLatin1String(operand));
        return text + QStringLiteral(" FROM t");
    };
    const QString texts[] = {
        NestedCases(8),
        NestedCases(8, QStringLiteral("1"), QStringLiteral(" END FROM t")),
        NestedCases(8, QStringLiteral("1 ELSE")),
        NestedCases(8, QStringLiteral("case WHEN b = 1 THEN case WHEN c = 2 THEN 1")),
        closings({"0", "x", "0", "end", "0", "case", "0", "1"}),
        closings({"x", "x", "x", "x", "x", "x"}),
        closings({"end", "end", "end", "end", "end", "end"}),
        closings({"0", "0", "x + 1", "0", "f(1)", "0", "-1", "0"}),
        closings({"'a'", "'b'", "NULL", "NULL", "?", "0"}),
        QStringLiteral(
            "SELECT CASE WHEN a = 1 THEN CASE WHEN b = 2 THEN case WHEN c = 3 THEN 4 END ELSE x + 1 "
            "END ELSE f(1) END FROM t"),
    };
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        ASSERT_NE(made.Parser, nullptr) << dialect.toStdString();
        ExpectKeptResultsChangeNoReading(*made.Parser, *made.Scanner, dialect, texts);
    }
}

TEST(Nestings, LoopRestsRunOnceWhereEachRunGoesOnAlike)
{
    // CASEs nested in THEN, where DB2 reads each later CASE also as a name the CASE around it goes on
    // after with its next WHEN: the run kept for each CASE walked its WHEN loop through every later one,
    // each alike, so the entries into reused rules grew with the square of the depth (10 -> 40 levels:
    // 241 -> 3,361). A lone path that begins an iteration where one began before takes the loop's rest
    // kept from there, less the exits the loop's own set drops. The readings stay those without kept
    // results, texts where a CASE is a name and texts refused among them.
    RegisterSyntaxProviders();
    const QString texts[] = {
        NestedCases(8),
        // Fewer ENDs than CASEs: some CASEs read only as names.
        NestedCases(8, QStringLiteral("case WHEN b = 1 THEN case WHEN c = 2 THEN 1")),
        NestedCases(8, QStringLiteral("case WHEN b = 1 THEN case WHEN c = 2 THEN 1 END")),
        // Refused: after the last END, and at a token no CASE takes.
        NestedCases(8, QStringLiteral("1"), QStringLiteral(" END FROM t")),
        NestedCases(8, QStringLiteral("1 WHEN")),
        QStringLiteral(
            "SELECT CASE WHEN a = 1 THEN case WHEN b = 2 THEN case WHEN c = 3 THEN case WHEN d = 4 "
            "THEN 5 ELSE 6 END ELSE 7 END FROM t"),
    };
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        TvqGrammarParser *parser = made.Parser;
        ASSERT_NE(parser, nullptr) << dialect.toStdString();
        ExpectKeptResultsChangeNoReading(*parser, *made.Scanner, dialect, texts);
        // In one recognition, where DB2 reads a CASE before WHEN as a name too.
        Read(*parser, *made.Scanner, NestedCases(10), false);
        const int64_t small = parser->ReusedRuleEntries();
        const Reading large = Read(*parser, *made.Scanner, NestedCases(40), false);
        if (!large.Result.Accepted)
            continue;
        EXPECT_LE(parser->ReusedRuleEntries(), 6 * std::max<int64_t>(small, 10))
            << dialect.toStdString() << ": " << small << " -> " << parser->ReusedRuleEntries()
            << " entries into reused rules";
        // A WHEN loop is entered by a path per END the CASE in its first THEN may close at, and its
        // first iteration (that CASE read as a name) left a path at most of those ENDs again: the loop
        // drops them as it drops a path that stands where an earlier iteration's stood, so about a path
        // per level is left (40 levels: 78 before).
        EXPECT_LE(parser->PeakListSize(), 40 + 8) << dialect.toStdString();
    }
}

TEST(Nestings, DeepRulesRunOnceAtEachToken)
{
    // CASEs nested in THEN, which DB2 also reads as names: each THEN's Expression is entered twice, as the
    // first WHEN of its CASE and as a later WHEN of the CASE around it (the inner CASE read as a name).
    // The first entry ran the rule in place and the second kept a run of its own, so every level read its
    // pairs of CASE and END twice, each reading entering the rules inside again. Deep in the nesting the
    // first entry keeps its run too, in its level's context, and the second grafts it (DB2, 40 levels:
    // entries into reused rules 549 -> 377). The readings stay those without kept results and without
    // kept first runs: texts where a CASE is a name, where a nested CASE stands in another context, and
    // texts refused among them.
    RegisterSyntaxProviders();
    const QString texts[] = {
        NestedCases(8),
        NestedCases(8, QStringLiteral("case WHEN b = 1 THEN case WHEN c = 2 THEN 1")),
        NestedCases(8, QStringLiteral(
                           "f(case WHEN b = 1 THEN case WHEN c = 2 THEN 1 END, CASE WHEN d = 1 THEN 2 END)")),
        NestedCases(8, QStringLiteral("CASE case WHEN b = 1 THEN 2 END WHEN 3 THEN case END")),
        NestedCases(8, QStringLiteral("(SELECT CASE WHEN b = 1 THEN case END FROM u WHERE case = 1)")),
        NestedCases(8, QStringLiteral("1"), QStringLiteral(" END FROM t")),
        NestedCases(8, QStringLiteral("1 WHEN")),
        NestedCases(8, QStringLiteral("1 ELSE")),
    };
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        TvqGrammarParser *parser = made.Parser;
        ASSERT_NE(parser, nullptr) << dialect.toStdString();
        for (bool keep : {false, true}) {
            parser->KeepDeepFirstRuns = keep;
            ExpectKeptResultsChangeNoReading(*parser, *made.Scanner, dialect, texts);
        }
        // Entries into reused rules at 40 levels, without and with the first runs kept, in one
        // recognition (where DB2 reads a CASE before WHEN as a name too).
        int64_t entries[2] = {0, 0};
        bool accepted = true;
        for (bool keep : {false, true}) {
            parser->KeepDeepFirstRuns = keep;
            const Reading r = Read(*parser, *made.Scanner, NestedCases(40), false);
            accepted = accepted && r.Result.Accepted;
            entries[keep] = parser->ReusedRuleEntries();
        }
        parser->KeepDeepFirstRuns = true;
        if (!accepted)
            continue;
        EXPECT_LE(entries[1], entries[0]) << dialect.toStdString();
        if (dialect == QLatin1String("db2")) {
            EXPECT_LE(entries[1] * 4, entries[0] * 3) << entries[0] << " -> " << entries[1];
        }
    }
}

TEST(Nestings, RandomCasesDeepInSubqueriesReadAlike)
{
    // CASEs mixed at random with names spelled as CASE and END, calls, brackets, subqueries, sums and
    // missing ENDs (a fixed sequence), deep in subqueries where first entries keep their runs: each text
    // reads alike with kept results on and off, and with first runs kept and not.
    RegisterSyntaxProviders();
    TFixedSequence pick{12345};
    std::function<QString(int)> expr = [&](int depth) -> QString {
        const int k = depth <= 0 ? pick(4) : pick(11);
        switch (k) {
        case 0:
            return QStringLiteral("1");
        case 1:
            return QStringLiteral("case");
        case 2:
            return QStringLiteral("x");
        case 3:
            return QStringLiteral("end");
        case 4:
        case 5:
        case 6: {
            QString s = QStringLiteral("CASE ");
            if (pick(4) == 0)
                s += expr(depth - 1) + QStringLiteral(" ");
            const int whens = 1 + pick(2);
            for (int i = 0; i < whens; ++i)
                s += QStringLiteral("WHEN a = ") + expr(depth - 1) + QStringLiteral(" THEN ") +
                     expr(depth - 1) + QStringLiteral(" ");
            if (pick(2))
                s += QStringLiteral("ELSE ") + expr(depth - 1) + QStringLiteral(" ");
            if (pick(8))
                s += QStringLiteral("END");
            return s;
        }
        case 7:
            return QStringLiteral("f(") + expr(depth - 1) + QStringLiteral(", ") + expr(depth - 1) +
                   QStringLiteral(")");
        case 8:
            return QStringLiteral("(") + expr(depth - 1) + QStringLiteral(")");
        case 9:
            return QStringLiteral("(SELECT ") + expr(depth - 1) + QStringLiteral(" FROM u)");
        default:
            return expr(depth - 1) + QStringLiteral(" + ") + expr(depth - 1);
        }
    };
    std::vector<QString> texts;
    for (int i = 0; i < 400; ++i) {
        QString e = expr(4);
        const int w = pick(3);
        QString t =
            w == 0 ? QStringLiteral("SELECT ") + e + QStringLiteral(" FROM t")
            : w == 1
                ? QStringLiteral("SELECT a FROM t WHERE a IN (SELECT b FROM u WHERE b = (SELECT ") + e +
                      QStringLiteral(" FROM v))")
                : QStringLiteral("SELECT (SELECT (SELECT ") + e + QStringLiteral(" FROM v) FROM u) FROM t");
        if (pick(10) == 0)
            t += QStringLiteral(" END");
        texts.push_back(t);
    }
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        for (bool keep : {false, true}) {
            made.Parser->KeepDeepFirstRuns = keep;
            ExpectKeptResultsChangeNoReading(*made.Parser, *made.Scanner, dialect, texts);
        }
    }
}

TEST(Nestings, RandomCaseChainsReadAlike)
{
    // CASEs nested in THEN up to a dozen deep, mixed at random (a fixed sequence) with CASE spelled as a
    // name, simple CASEs, END and CASE as the inner name, and closings left out, shortened or followed by
    // an END too many: where DB2 also reads CASE as a name, the WHEN loops of these keep their rests and
    // graft them into one another. Each text reads alike with kept results and rests on and off.
    RegisterSyntaxProviders();
    TFixedSequence pick{4646};
    static const char *const kInner[] = {"1", "end", "case", "x + 1"};
    static const char *const kClosings[] = {
        " ELSE 0 END", " ELSE 0 END", " ELSE 0 END", " END", " ELSE end END", "", " ELSE case END"};
    std::vector<QString> texts;
    for (int i = 0; i < 120; ++i) {
        const int levels = 3 + pick(10);
        QString text = QStringLiteral("SELECT ");
        for (int level = 0; level < levels; ++level) {
            const int kind = pick(10);
            text += kind < 7   ? QStringLiteral("CASE WHEN a = %1 THEN ").arg(level)
                    : kind < 9 ? QStringLiteral("case WHEN a = %1 THEN ").arg(level)
                               : QStringLiteral("CASE b WHEN %1 THEN ").arg(level);
        }
        text += QLatin1String(kInner[pick(4)]);
        for (int level = 0; level < levels; ++level)
            text += QLatin1String(kClosings[pick(7)]);
        text += pick(6) == 0 ? QStringLiteral(" END FROM t") : QStringLiteral(" FROM t");
        texts.push_back(text);
    }
    for (const QString &dialect : SyntaxProviderShortNames()) {
        std::unique_ptr<TvqBaseSyntaxProvider> provider = CreateSyntaxProviderByName(dialect);
        ProviderParser made(*provider);
        ASSERT_NE(made.Parser, nullptr) << dialect.toStdString();
        ExpectKeptResultsChangeNoReading(*made.Parser, *made.Scanner, dialect, texts);
    }
}
