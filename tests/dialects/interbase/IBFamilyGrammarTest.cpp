// The InterBase and Firebird grammars: the accept/reject corpora (Firebird at server version 2.5), the
// forms each Firebird server version gates, the reserved words, and deep nesting.
#include "CorpusFile.h"
#include "IBFamilyRecognizer.h"
#include "dialects/interbase/FBGrammar.h"
#include "dialects/interbase/FBScanner.h"
#include "dialects/interbase/FBTokens.h"
#include "dialects/interbase/IBGrammar.h"
#include "dialects/interbase/IBScanner.h"
#include "dialects/interbase/IBTokens.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Runs texts through the two grammars without building trees and looks at three results: whether
// the text was accepted, the token where it failed, and how many parse paths were left. Recognize
// and RecognizeIB each pair a grammar with its scanner, and StartIn turns a corpus field name into
// the rule to start from, so the corpus tests need only a file name and these helpers. Passing
// Strict as false selects criterion mode, where a condition may lack its left side.
RecognizeResult Recognize(const QString &Text, TvqRule Start, bool Strict, int Version = 25,
                          bool Filters = true)
{
    return RecognizeIn<FBScanner>(FirebirdGrammar(), Text, Start, Strict, Version, Filters);
}

// Has just the three parameters the corpus runner supplies, so it can be handed over by name.
RecognizeResult RecognizeIB(const QString &Text, TvqRule Start, bool Strict = true)
{
    return RecognizeIn<IBScanner>(InterBaseGrammar(), Text, Start, Strict);
}

// Works on the base type of both grammars, so one mapping serves the two dialects. A new kind of
// corpus field needs a branch here.
TvqRule StartIn(const IBFamilyGrammar &g, const QString &Field)
{
    if (Field == u"select")
        return g.SelectStatement;
    if (Field == u"subquery")
        return g.SubSelectStatement;
    if (Field == u"object")
        return g.DatabaseObject;
    if (Field == u"expression")
        return g.Expression;
    if (Field == u"item")
        return g.SelectItem;
    // Both fields start from the same rule; what sets a criterion apart is the Strict flag passed
    // along with it.
    if (Field == u"condition" || Field == u"criterion")
        return g.ExpressionOr;
    if (Field == u"from")
        return g.FromSource;
    if (Field == u"name")
        return g.Identifier;
    // An unknown field name gets a default rule instead of an error.
    return TvqRule{};
}

TvqRule StartOf(const QString &Field)
{
    return StartIn(FirebirdGrammar(), Field);
}

TvqRule StartOfIB(const QString &Field)
{
    return StartIn(InterBaseGrammar(), Field);
}

} // namespace

TEST(IbGrammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(QStringLiteral("ib_grammar.txt"), StartOfIB, RecognizeIB);
}

TEST(IbGrammar, ReservedWordsNeedQuotes)
{
    // The keywords that may stand bare as an operand, either as names or as constants. The lookup
    // is case-sensitive, so entries are spelled as KeywordText gives them.
    const QSet<QString> names = {"avg",
                                 "sum",
                                 "count",
                                 "max",
                                 "min",
                                 "true",
                                 "false",
                                 "null",
                                 "user",
                                 "rdb$db_key",
                                 "current_date",
                                 "current_time",
                                 "current_timestamp"};
    // Walks the scanner's own keyword table, so a keyword added there is tested at once. The
    // comparison works both ways: a reserved word that is accepted fails, and so does a listed
    // word that is rejected.
    for (int i = 0; i < ib::KeywordCount(); ++i) {
        const QString word = QString::fromLatin1(ib::KeywordText(i));
        EXPECT_EQ(RecognizeIB(QStringLiteral("SELECT x FROM t WHERE %1 = 1").arg(word),
                              InterBaseGrammar().SelectStatement, true)
                      .Accepted,
                  names.contains(word))
            << word.toStdString();
    }
}

TEST(FbGrammar, AcceptsAndRejectsTheCorpus)
{
    ExpectGrammarCorpus(
        QStringLiteral("fb_grammar.txt"), StartOf,
        [](const QString &Text, TvqRule Start, bool Strict) { return Recognize(Text, Start, Strict); });
}

TEST(FbGrammar, FiltersChangeNothing)
{
    // The first field of an entry supplies both parts: its name chooses the start rule, its value
    // is the text.
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("fb_grammar.txt"))) {
        const auto &[field, sql] = e.Fields.front();
        const RecognizeResult with = Recognize(sql, StartOf(field), field != u"criterion", 25, true);
        const RecognizeResult without = Recognize(sql, StartOf(field), field != u"criterion", 25, false);
        // Turning the filters off may change neither the verdict nor the token blamed; the number
        // of paths is not compared.
        EXPECT_EQ(with.Accepted, without.Accepted) << e.Where.toStdString();
        EXPECT_EQ(with.ErrorAt.toStdString(), without.ErrorAt.toStdString()) << e.Where.toStdString();
    }
}

// In criterion mode a condition may open with a predicate's tail, NOT LIKE ... among them, beside NOT
// before a whole condition: each form after NOT, in both grammars, and where the text fails.
TEST(IBFamilyGrammar, NotInCriterionMode)
{
    // NOT NOT LIKE 'a' reads as NOT before a condition that is itself a NOT LIKE tail. NOT 5 and
    // NOT NULL fail only at EOF, because the value could still open a comparison. NOT ESCAPE 'a'
    // fails at ESCAPE, which opens neither a condition nor a tail.
    const struct
    {
        const char *Sql;
        // When set, the InterBase result is passed over, not expected to be a rejection.
        bool FirebirdOnly;
        const char *ErrorAt; // empty: accepted
    } cases[] = {{"NOT LIKE 'a%' ESCAPE '!'", false, ""},
                 {"NOT BETWEEN 1 AND 2", false, ""},
                 {"NOT IN (1, 2)", false, ""},
                 {"NOT IN (SELECT a FROM t)", false, ""},
                 {"NOT CONTAINING 'a'", false, ""},
                 {"NOT STARTING WITH 'a'", false, ""},
                 {"NOT SIMILAR TO 'a%'", true, ""},
                 {"NOT EXISTS (SELECT a FROM t)", false, ""},
                 {"NOT = 1", false, ""},
                 {"NOT NOT LIKE 'a'", false, ""},
                 {"NOT a = 1 AND NOT IS NULL", false, ""},
                 {"NOT IS 5", false, "5"},
                 {"NOT 5", false, "EOF"},
                 {"NOT NULL", false, "EOF"},
                 {"NOT ESCAPE 'a'", false, "ESCAPE"}};
    for (const auto &c : cases) {
        const QString sql = QString::fromLatin1(c.Sql);
        RecognizeResult results[] = {Recognize(sql, FirebirdGrammar().ExpressionOr, false),
                                     RecognizeIB(sql, InterBaseGrammar().ExpressionOr, false)};
        for (const RecognizeResult &r : results) {
            // Tells the grammars apart by address, which works only while r is a reference into
            // results; a copy would never match.
            const bool firebird = &r == &results[0];
            if (c.FirebirdOnly && !firebird)
                continue;
            // An empty ErrorAt makes the expected verdict true, otherwise false.
            EXPECT_EQ(r.Accepted, !*c.ErrorAt) << c.Sql << (firebird ? " (Firebird)" : " (InterBase)");
            if (!r.Accepted) {
                EXPECT_EQ(r.ErrorAt.toStdString(), c.ErrorAt)
                    << c.Sql << (firebird ? " (Firebird)" : " (InterBase)");
            }
        }
    }
}

TEST(FbGrammar, ServerVersionGates)
{
    const TvqRule select = FirebirdGrammar().SelectStatement;
    const TvqRule condition = FirebirdGrammar().ExpressionOr;
    struct Case
    {
        const char *Sql;
        bool Condition;
        int FirstVersion; // the lowest code that accepts it
        // "SELECT#2" means the second SELECT of the text. Below version 20 the error falls on the
        // derived table's SELECT and not on the bracket before it, since a bracketed join, the
        // last case, is accepted at every version tried.
        const char *ErrorAt;
    } cases[] = {{"SELECT CASE a WHEN 1 THEN 'x' ELSE 'y' END FROM t", false, 15, "CASE"},
                 {"SELECT * FROM (SELECT a FROM t) x", false, 20, "SELECT#2"},
                 {"a SIMILAR TO 'x%' ESCAPE '!'", true, 25, "SIMILAR"},
                 {"a NOT SIMILAR TO 'x%' AND b NOT LIKE 'y'", true, 25, "SIMILAR"},
                 {"SELECT * FROM (t1 JOIN t2 ON t1.a = t2.a)", false, 0, ""}};
    for (const Case &c : cases) {
        // Each case runs on both sides of its gate. CASE, with FirstVersion 15, must fail at 0 and
        // 10 and pass at 15, 20 and 25. Code 0 lies below every real version, so only ungated
        // forms pass there.
        for (int version : {0, 10, 15, 20, 25}) {
            const RecognizeResult r =
                Recognize(QString::fromLatin1(c.Sql), c.Condition ? condition : select, true, version);
            EXPECT_EQ(r.Accepted, version >= c.FirstVersion) << c.Sql << " at " << version;
            if (!r.Accepted) {
                EXPECT_EQ(r.ErrorAt.toStdString(), c.ErrorAt) << c.Sql << " at " << version;
            }
        }
    }
}

TEST(FbGrammar, ReservedWordsNeedQuotes)
{
    // Every keyword but the nine that may stand as names and the constants fails where a column name
    // stands, and is accepted quoted.
    const QSet<QString> names = {"avg",
                                 "sum",
                                 "count",
                                 "max",
                                 "min",
                                 "iif",
                                 "true",
                                 "false",
                                 "trim",
                                 "null",
                                 "user",
                                 "rdb$db_key",
                                 "current_date",
                                 "current_time",
                                 "current_timestamp",
                                 "current_role",
                                 "current_user",
                                 "current_connection",
                                 "current_transaction"};
    for (int i = 0; i < fb::KeywordCount(); ++i) {
        const QString word = QString::fromLatin1(fb::KeywordText(i));
        const RecognizeResult bare = Recognize(QStringLiteral("SELECT x FROM t WHERE %1 = 1").arg(word),
                                               FirebirdGrammar().SelectStatement, true);
        // As with InterBase, a mismatch in either direction fails: the set must name exactly the
        // keywords accepted bare.
        EXPECT_EQ(bare.Accepted, names.contains(word)) << word.toStdString();
        // Inside double quotes the same word is an ordinary name, so no keyword may be refused
        // here.
        EXPECT_TRUE(Recognize(QStringLiteral("SELECT \"%1\" FROM t").arg(word.toUpper()),
                              FirebirdGrammar().SelectStatement, true)
                        .Accepted)
            << word.toStdString();
    }
}
TEST(FbGrammar, DeepNestingStaysOnePath)
{
    // A bracket may open a condition, a value or a sub-query, and a name a column or a call: each is
    // read once, so deep nesting keeps one reading instead of doubling with every level.
    const int depth = 200;
    const QString open(depth, u'('), close(depth, u')');
    // The forms put the brackets around a condition, around a value, and around operands mixed
    // with a minus sign, a call and NOT. The two-argument arg() fills every %1 and %2 in one step.
    for (const char *form : {"%1a = 1%2", "%1a%2 = 1", "-%1- a%2 + f(%1b%2) = 1 AND NOT %1c%2 IN (1)"}) {
        const QString sql = QString::fromLatin1(form).arg(open, close);
        const RecognizeResult r = Recognize(sql, FirebirdGrammar().ExpressionOr, true);
        EXPECT_TRUE(r.Accepted) << form;
        // Acceptance alone would not show a leftover ambiguity. Two readings per bracket would
        // multiply to 2^200 at this depth, so exactly one path must remain.
        EXPECT_EQ(r.Paths, 1) << form;
    }
    QString calls = QStringLiteral("a");
    // Wraps the text from the inside out: a, then f(-a, 1), then f(-f(-a, 1), 1). Each round adds
    // seven characters, so 60 rounds give 421, and only acceptance is checked.
    for (int i = 0; i < 60; ++i)
        calls = QStringLiteral("f(-%1, 1)").arg(calls);
    EXPECT_TRUE(Recognize(calls, FirebirdGrammar().Expression, true).Accepted);
}

TEST(IbFamilyGrammar, RandomTextsEndCleanly)
{
    // Texts stitched from keywords, names, literals and symbols at random (a fixed seed): each is scanned
    // and recognised from every entry by both grammars without an exception, and a rejected one names
    // the token where it fails.
    const QStringList pieces = {
        "SELECT", "FROM",  "WHERE", "(",     ")",       ",",     "a",       "b.c",   "1",    "'s'",  "=",
        "<>",     "AND",   "OR",    "NOT",   "IN",      "JOIN",  "ON",      "FIRST", "SKIP", "ROWS", "TO",
        "BY",     "PLAN",  "SORT",  "MERGE", "NATURAL", "INDEX", "CASE",    "WHEN",  "THEN", "END",  "CAST",
        "AS",     "UNION", "ALL",   "*",     ".*",      "-",     "||",      ":p",    "?",    "@v",   "IIF",
        "TRIM",   "ORDER", "NULLS", "WITH",  "x'1F'",   "/* c",  "{d '1'}", "!<",    "|",    ";"};
    quint32 seed = 12345;
    const auto next = [&seed](int Bound) {
        // Unsigned arithmetic wraps at 32 bits by definition, so every platform draws the same
        // sequence. The shift drops the low bits, which repeat soonest in a generator of this
        // kind. The first call turns 12345 into 87628868, shifted to 342300, and with Bound 24
        // returns 12. Bound must be above zero.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<quint32>(Bound));
    };
    const FBGrammar &fbg = FirebirdGrammar();
    const IBGrammar &ibg = InterBaseGrammar();
    for (int n = 0; n < 300; ++n) {
        QStringList words;
        // Gives 1 to 24 words, so the text is never empty; the first draw of 12 makes the first
        // text 13 words long. This draw comes before those for the words, and changing that order
        // would change every text.
        const int length = 1 + next(24);
        for (int i = 0; i < length; ++i)
            words << pieces[next(static_cast<int>(pieces.size()))];
        const QString text = words.join(u' ');
        // Eight start rules in two modes and two grammars make 32 runs for each text, 9600 in all.
        for (bool strict : {true, false}) {
            for (TvqRule start :
                 {fbg.SelectStatement, fbg.SubSelectStatement, fbg.DatabaseObject, fbg.Expression,
                  fbg.SelectItem, fbg.ExpressionOr, fbg.FromSource, fbg.Identifier}) {
                const RecognizeResult r = Recognize(text, start, strict);
                // Which texts are accepted is not checked, only that a rejection sets ErrorAt. A
                // null string means it was never set, which is why isNull() is asked and not
                // isEmpty().
                EXPECT_TRUE(r.Accepted || !r.ErrorAt.isNull()) << text.toStdString();
            }
            // The same eight entries again, taken from the InterBase grammar, because a rule
            // belongs to the grammar it came from.
            for (TvqRule start :
                 {ibg.SelectStatement, ibg.SubSelectStatement, ibg.DatabaseObject, ibg.Expression,
                  ibg.SelectItem, ibg.ExpressionOr, ibg.FromSource, ibg.Identifier}) {
                const RecognizeResult r = RecognizeIB(text, start, strict);
                EXPECT_TRUE(r.Accepted || !r.ErrorAt.isNull()) << text.toStdString();
            }
        }
    }
}
