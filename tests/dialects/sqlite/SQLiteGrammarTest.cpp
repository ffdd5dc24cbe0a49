/*
 * Feeds SQLite texts through SQLiteScanner and checks what the grammar makes of them: accepted or
 * rejected, where a failure lies, and how many parse paths are alive at once. The corpus and
 * keyword tests go through Recognize, with StartOf turning a corpus field name into the rule to
 * begin at. The two path-count tests drive SQLiteParser by hand instead, because they need the way
 * point list and the peak size that the parser keeps.
 */
#include "dialects/sqlite/SQLiteGrammar.h"

#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/sqlite/SQLiteParser.h"
#include "dialects/sqlite/SQLiteScanner.h"
#include "dialects/sqlite/SQLiteTokens.h"
#include "sqlcore/parser/vqWayPoints.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The scanner must have scanned the text before the tokens are recognized. Filters is on by
// default, so that just FiltersChangeNothing has to speak of it.
RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict, bool Filters = true)
{
    SQLiteScanner scanner;
    scanner.ScanText(Text);
    return RecognizeTokens(SqliteGrammar().G, scanner, Start, Strict, Filters);
}

TvqRule StartOf(const QString &Field)
{
    const SQLiteGrammar &g = SqliteGrammar();
    if (Field == u"select")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.SubSelectStatement;
    if (Field == u"object")
        return g.DatabaseObject;
    if (Field == u"expression")
        return g.ExpressionOr;
    if (Field == u"item")
        return g.SelectItem;
    if (Field == u"condition" || Field == u"criterion")
        return g.SearchCondition;
    if (Field == u"from")
        return g.FromSource;
    if (Field == u"name")
        return g.Identifier;
    // A field name outside the list gives a default-constructed rule; nothing is reported here.
    return TvqRule{};
}

} // namespace

TEST(SQLiteGrammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(
        QStringLiteral("sqlite_grammar.txt"), StartOf,
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

TEST(SQLiteGrammar, FiltersChangeNothing)
{
    // The lookahead filters only prune: every corpus text is accepted or rejected alike without them.
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("sqlite_grammar.txt"))) {
        // The first field of an entry decides everything: its name picks the start rule and its
        // value is the text. An entry must have at least one field.
        const auto &[field, sql] = e.Fields.front();
        // "criterion" shares its rule with "condition" and differs by being recognized with Strict
        // off. Both runs use the same setting, so the filters are the one difference between them.
        const RecognizeResult with = Recognize(sql, StartOf(field), field != u"criterion", true);
        const RecognizeResult without = Recognize(sql, StartOf(field), field != u"criterion", false);
        EXPECT_EQ(with.Accepted, without.Accepted) << e.Where.toStdString();
        EXPECT_EQ(with.ErrorAt.toStdString(), without.ErrorAt.toStdString()) << e.Where.toStdString();
    }
}

TEST(SQLiteGrammar, ReservedWordsNeedQuotes)
{
    // Every keyword but the eleven non-reserved ones, NULL and the row-id names fails where it stands as
    // a column name, and is accepted in brackets.
    const QSet<QString> nonReserved = {"avg",      "max",  "min",  "sum",  "count", "glob", "like",   "date",
                                       "datetime", "time", "path", "null", "rowid", "oid",  "_rowid_"};
    for (int i = 0; i < sqlite::KeywordCount(); ++i) {
        const QString word = QString::fromLatin1(sqlite::KeywordText(i));
        // The keyword table also holds these two symbols, which are not words to be tried as
        // names.
        if (word == u"~" || word == u"$")
            continue;
        const RecognizeResult bare = Recognize(QStringLiteral("SELECT x FROM t WHERE %1 = 1").arg(word),
                                               SqliteGrammar().SelectStatement, true);
        // Comparing for equality checks both directions: a reserved word that gets accepted fails
        // here, and so does a listed one that gets rejected.
        EXPECT_EQ(bare.Accepted, nonReserved.contains(word)) << word.toStdString();
        EXPECT_TRUE(
            Recognize(QStringLiteral("SELECT [%1] FROM t").arg(word), SqliteGrammar().SelectStatement, true)
                .Accepted)
            << word.toStdString();
    }
}

TEST(SQLiteGrammar, LongExpressionsKeepFewPaths)
{
    // Thousands of tokens of prefix operators and nested brackets: the live paths stay few.
    QString text = QStringLiteral("SELECT ");
    for (int i = 0; i < 40; ++i) {
        // Each turn opens one bracket, closed by the loop after the "1". The inner pieces end in a
        // minus, whose operand is the next piece, the next turn or that "1"; the space after it
        // keeps "- -a1" from becoming a "--" comment.
        text += QStringLiteral("- ~ + ! (");
        for (int j = 0; j < 15; ++j)
            text += QStringLiteral("-a%1 * (b || c) & ~d - ").arg(j);
    }
    text += QStringLiteral("1");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(") % -x");
    text += QStringLiteral(" FROM t WHERE ");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("NOT (x%1 = - (1) OR y IN (1, 2) AND z NOT LIKE 'a' AND ").arg(i);
    text += QStringLiteral("y = 2");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(")");
    SQLiteScanner scanner;
    scanner.ScanText(text);
    // Guards the size of the input. An inner piece is 12 tokens, so the select list alone has 40 *
    // (5 + 15 * 12) = 7400.
    ASSERT_GT(scanner.TokenCount(), 4000);
    SQLiteParser parser(&scanner, nullptr);
    TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
    // The list starts with a single way point, and both parser calls below work on this same list.
    list->Add(NewWayPoint(nullptr, 0));
    parser.Recognize(SqliteGrammar().SelectStatement, *list);
    // Without this step a path that covers just the beginning of the text would count as a reading
    // of it.
    parser.Expect(*list, sqlite::kEnd);
    // A non-fatal check, so that the list still goes back to the cache when the count is wrong.
    EXPECT_EQ(list->Count(), 1);
    TvqQBWayPointListsCache::Release(list);
    // The bound is on the largest list during the walk; the final count of one would not show a
    // temporary growth.
    EXPECT_LE(parser.PeakListSize(), 8);
    RecordProperty("PeakLivePaths", parser.PeakListSize());
}

TEST(SQLiteGrammar, InChainsKeepFewPaths)
{
    // "IN (x)" reads both as a list of one value and as a table: the readings go on alike, and kept
    // apart they doubled (or, entering the next list as one, grew by one) at each further term.
    struct Case
    {
        const char *Head;
        const char *Piece;
        const char *End;
    } cases[] = {
        {"SELECT a FROM t WHERE b", " AND c IN (x)", ""},
        {"SELECT a FROM t WHERE b", " OR c NOT IN (x)", ""},
        {"SELECT a", ", c IN (x)", " FROM t"},
        {"SELECT (SELECT a FROM u WHERE b", " AND c NOT IN (x)", ") FROM t"},
    };
    for (const Case &c : cases) {
        QString text = QString::fromLatin1(c.Head);
        // With sixteen terms, doubling would reach 2^16 = 65536 paths and growth by one about 17,
        // both far over the limit of 4 below.
        for (int i = 0; i < 16; ++i)
            text += QString::fromLatin1(c.Piece);
        text += QString::fromLatin1(c.End);
        SQLiteScanner scanner;
        scanner.ScanText(text);
        SQLiteParser parser(&scanner, nullptr);
        TvqWayPointsList *list = TvqQBWayPointListsCache::Acquire();
        list->Add(NewWayPoint(nullptr, 0));
        parser.Recognize(SqliteGrammar().SelectStatement, *list);
        parser.Expect(*list, sqlite::kEnd);
        EXPECT_EQ(list->Count(), 1) << text.toStdString();
        TvqQBWayPointListsCache::Release(list);
        EXPECT_LE(parser.PeakListSize(), 4) << text.toStdString();
    }
}
