// The MySQL provider without a server: version texts and gates, name lists, quoting, the scanner it
// makes, LIMIT read and rewritten, date literals, the extenders' output and the refused empty criterion
// side.
#include "dialects/mysql/MYSQLNodes.h"
#include "dialects/mysql/vqMYSQLSynProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Provider is declared before Context, so Context is destroyed first and the pointer it was given
// stays valid for its whole life.
struct Fixture
{
    TvqMYSQLSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }

    // Parses Sql and writes the tree back with the context's default builder. The expected texts
    // therefore show the builder's own spelling, such as "Select" for "select".
    QString Regenerated(const QString &Sql)
    {
        std::unique_ptr<TSQLSelectStatement> s = Context.ParseSelectStatement(Sql);
        return s->GetSQL(Context.DefaultSQLBuilder());
    }
    // Returns null when the block carries no extender or one of another class, so a caller checks
    // the result before using it. The statement must have a first select expression, as that is
    // dereferenced here.
    TMYSQLSubQuerySelectExpressionExtender *BlockExtender(TSQLSelectStatement &Statement)
    {
        return dynamic_cast<TMYSQLSubQuerySelectExpressionExtender *>(
            Statement.GetFirstSelectExpression()->Extender());
    }
};

} // namespace

TEST(MySQLProvider, VersionTextsReadBack)
{
    TvqMYSQLSyntaxProvider p;
    // A new provider starts at 50200, which is written "5.02", with the version still to be worked
    // out automatically.
    EXPECT_EQ(p.ServerVersion().toStdString(), "5.02");
    EXPECT_TRUE(p.AutoCalcServerVersion());
    p.SetServerVersion(QStringLiteral("5.1.30"));
    EXPECT_EQ(p.ServerVersionNumber(), 51030);
    // A trailing zero of a part is dropped when written: in 51030 the middle pair 10 gives "1" and
    // the last pair 30 gives "3".
    EXPECT_EQ(p.ServerVersion().toStdString(), "5.1.3");
    // The number is major * 10000 + middle pair * 100 + last pair. A single digit after a dot
    // counts as tens: "5.2" is 5, 20, 0 and gives 52000, while "5.02" is 5, 2, 0 and gives 50200.
    // A last pair of zero is left out of the text, but the middle one stays, as in "5.0".
    const struct
    {
        int Number;
        const char *Text;
    } cases[] = {{50200, "5.02"}, {52000, "5.2"}, {50000, "5.0"},   {50045, "5.0.45"}, {51030, "5.1.3"},
                 {40100, "4.01"}, {41000, "4.1"}, {50010, "5.0.1"}, {30000, "3.0"},    {101104, "10.11.04"}};
    // Each pair is checked both ways, so a change to the writing must be matched by the reading.
    for (const auto &c : cases) {
        EXPECT_EQ(TvqMYSQLSyntaxProvider::FormatServerVersion(c.Number).toStdString(), c.Text) << c.Number;
        p.SetServerVersion(QString::fromLatin1(c.Text));
        EXPECT_EQ(p.ServerVersionNumber(), c.Number) << c.Text;
    }
    p.SetServerVersion(QStringLiteral("5.1.30"));
    try {
        p.SetServerVersion(QStringLiteral("abc"));
        FAIL() << "no exception";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "abc is invalid version value");
    }
    // The refused text must leave the earlier version in place, not a half-read or zero one.
    EXPECT_EQ(p.ServerVersionNumber(), 51030);
}

TEST(MySQLProvider, VersionGatesAndAnswers)
{
    TvqMYSQLSyntaxProvider p;
    // The two derived-table gates lie one step apart: 40100 is enough inside sub-queries, while
    // the general answer turns true only at 40101.
    p.SetServerVersionNumber(40100);
    EXPECT_TRUE(p.SupportsDerivedTablesInSubQueries());
    EXPECT_FALSE(p.SupportsDerivedTables());
    p.SetServerVersionNumber(40101);
    EXPECT_TRUE(p.SupportsDerivedTablesInSubQueries());
    EXPECT_TRUE(p.SupportsDerivedTables());
    // One below 40000, so that the union and schema answers are seen on the old side of their
    // gates.
    p.SetServerVersionNumber(39999);
    EXPECT_FALSE(p.SupportsUnions());
    EXPECT_FALSE(p.SupportsUnionsInSubQueries());
    EXPECT_FALSE(p.SupportsUnionBrackets());
    EXPECT_FALSE(p.SupportsSchemas());
    EXPECT_FALSE(p.InnerKeywordRequired());
    EXPECT_TRUE(p.AllowsConditionsAsValues());
    EXPECT_FALSE(p.IsSizelessType(QStringLiteral("VarChar")));
    EXPECT_TRUE(p.IsSizelessType(QStringLiteral("text")));
    EXPECT_EQ(p.GetQuoteBegin().toStdString(), "`");
    EXPECT_EQ(p.GetDescription().toStdString(), "MySQL");
    QStringList names;
    p.GetBuiltinFunctionNames(names);
    EXPECT_TRUE(names.contains(QStringLiteral("Str_To_Date")));
    EXPECT_EQ(names.last().toStdString(), "Least");
    // The list still holds the function names here. The exact comparison below also proves that
    // the call replaces its content and does not append to it.
    p.GetComparisonOperators(names);
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), "= <=> < <= > >= <> !=");
    p.GetExtraAggregateFunctions(names);
    EXPECT_EQ(names.size(), 10);
}

TEST(MySQLProvider, RegisteredAfterTheUniversalProvider)
{
    RegisterSyntaxProviders();
    EXPECT_NE(GetSyntaxProvidersList().FindByName(QStringLiteral("TvqMYSQLSyntaxProvider")), nullptr);
}

TEST(MySQLProvider, AnsiQuotesDecideWhatADoubleQuoteReads)
{
    Fixture f;
    // Without ANSI quotes "a" is a string literal, which is fine as a selected value and is
    // written back in its own quotes. A table name cannot be a string, so the next text is
    // refused.
    EXPECT_EQ(f.Regenerated(QStringLiteral("select \"a\" from t")).toStdString(), "Select \"a\" From t");
    EXPECT_THROW(f.Context.ParseSelectStatement(QStringLiteral("select a from \"t\"")), EvqSQLError);
    // The provider is already attached to the context, so the switch is followed by Changed()
    // before the next parse. Double quotes then delimit names, and the builder writes those names
    // in back quotes.
    f.Provider.SetAnsiQuotes(true);
    f.Provider.Changed();
    EXPECT_EQ(f.Regenerated(QStringLiteral("select \"my a\" from \"t\"")).toStdString(),
              "Select `my a` From `t`");
}

TEST(MySQLProvider, QueryLimitsReadAndRewritten)
{
    Fixture f;
    // In the comma form the offset comes first: "limit 10, 5" skips 10 rows and returns 5.
    std::unique_ptr<TSQLSelectStatement> s =
        f.Context.ParseSelectStatement(QStringLiteral("select a from t limit 10, 5"));
    QString offset, count;
    ASSERT_TRUE(f.Provider.GetQueryLimits(s.get(), offset, count));
    EXPECT_EQ(count.toStdString(), "5");
    EXPECT_EQ(offset.toStdString(), "10");

    // An empty text means that the part is absent, so two empty texts remove the clause
    // altogether. The rewritten clause takes the "Limit count Offset offset" form even though the
    // source used the comma.
    const struct
    {
        const char *Offset, *Count, *Out;
    } cases[] = {{"10", "5", "Select a From t Limit 5 Offset 10"},
                 {"", "7", "Select a From t Limit 7"},
                 {"", "", "Select a From t"},
                 // An offset alone is kept, with the largest count.
                 {"10", "", "Select a From t Limit 18446744073709551615 Offset 10"}};
    for (const auto &c : cases) {
        // The result is a separate tree owned by the caller. All the cases start from the same s,
        // so a change made to it by one case would show in the next.
        std::unique_ptr<TSQLSubQueryExpressions> copy = f.Provider.TransformQueryLimits(
            s.get(), QString::fromLatin1(c.Offset), QString::fromLatin1(c.Count));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetSQL(f.Context.DefaultSQLBuilder()).toStdString(), c.Out)
            << c.Offset << "/" << c.Count;
    }
    // Only integers: nothing is spliced into the query, and the original stays as it was.
    for (const char *bad : {"-1", "1 or 1=1", "1.5", "99999999999999999999"})
        EXPECT_THROW(f.Provider.TransformQueryLimits(s.get(), QString(), QString::fromLatin1(bad)), Exception)
            << bad;
    // The comma form is still there, so neither the accepted rewrites nor the refused ones touched
    // the source tree.
    EXPECT_EQ(s->GetSQL(f.Context.DefaultSQLBuilder()).toStdString(), "Select a From t Limit 10, 5");

    std::unique_ptr<TSQLSelectStatement> u =
        f.Context.ParseSelectStatement(QStringLiteral("select a from t union select b from u"));
    // For a union the rewrite returns null instead of throwing, and reading the limits returns
    // false, so callers must test both results.
    EXPECT_FALSE(f.Provider.TransformQueryLimits(u.get(), QString(), QStringLiteral("5")));
    EXPECT_FALSE(f.Provider.GetQueryLimits(u.get(), offset, count));
}

TEST(MySQLProvider, LimitBeyondTheUnsignedRangeIsAParseError)
{
    Fixture f;
    try {
        // This is 2^64, one more than the largest unsigned 64-bit value 18446744073709551615. The
        // error must carry the number itself as its token.
        f.Context.ParseSelectStatement(QStringLiteral("select a from t limit 18446744073709551616"));
        FAIL() << "no exception";
    } catch (const EvqSQLError &e) {
        EXPECT_EQ(e.TokenText().toStdString(), "18446744073709551616");
    }
}

TEST(MySQLProvider, AStatementSortedAfterItsBlocksOwnRowClausesIsRefusedAtTheSecondOrder)
{
    // As the server refuses them: the block's own ORDER BY, LIMIT or locking clause ends the statement.
    const struct
    {
        const char *Text;
        int ErrorAt; // position of the refused ORDER, -1 when the text is read
    } cases[] = {
        {"select a from t order by x order by y", 27},
        {"select a from t order by x limit 1 order by y", 35},
        {"select a from t limit 1 order by y", 24},
        {"select a from t for update order by y", 27},
        {"select a from t union select b from u order by x order by y", 49},
        {"select a from t union select b from u limit 1 order by y", 46},
        {"(select a from t order by x) order by y", -1},
        {"select a from t union (select b from u order by x limit 1) order by y", -1},
        {"select a from t union select b from u order by x limit 1", -1},
        {"select a from t order by y", -1},
    };
    Fixture f;
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.Text);
        try {
            // Both outcomes are checked against ErrorAt: a text that is read must have -1, and a
            // refused one must fail at the stated position.
            std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(text);
            EXPECT_EQ(c.ErrorAt, -1) << c.Text << ": read";
        } catch (const EvqSQLError &e) {
            EXPECT_EQ(e.TokenPosition(), c.ErrorAt) << c.Text;
            EXPECT_EQ(e.TokenText().toLower().toStdString(), "order") << c.Text;
            // Said once, as the grammar's own refusals say it.
            EXPECT_EQ(e.Message().toStdString(),
                      "Unexpected token \"order\" at line 1, pos " + std::to_string(c.ErrorAt + 1))
                << c.Text;
        }
    }
}

TEST(MySQLProvider, DateLiterals)
{
    Fixture f;
    const QDate d(2001, 2, 3);
    EXPECT_EQ(f.Provider.FormatDateLiteral(d).toStdString(), "str_to_date('2001-02-03', '%Y-%m-%d')");
    // A time of exactly midnight is dropped, so this value is written just as the plain date is.
    // Any other time, as in the next check, brings in the longer format.
    EXPECT_EQ(f.Provider.FormatDateTimeLiteral(QDateTime(d, QTime(0, 0))).toStdString(),
              "str_to_date('2001-02-03', '%Y-%m-%d')");
    EXPECT_EQ(f.Provider.FormatDateTimeLiteral(QDateTime(d, QTime(4, 5, 6))).toStdString(),
              "str_to_date('2001-02-03 04:05:06', '%Y-%m-%d %H:%i:%s')");
    EXPECT_EQ(f.Provider.FormatTimeLiteral(QTime(4, 5, 6)).toStdString(),
              "str_to_date('04:05:06', '%H:%i:%s')");
    // The value is the first argument's text, taken without checking it against the format: 'x'
    // with 'f' still gives "x". Brackets around the call or the argument are looked through. A
    // column as argument, the qualified call and the cast give an empty text.
    const struct
    {
        const char *Sql, *Value;
    } cases[] = {{"str_to_date('2001-02-03', '%Y-%m-%d')", "2001-02-03"},
                 {"(str_to_date(('x'), 'f'))", "x"},
                 {"str_to_date(a, 'f')", ""},
                 {"db.str_to_date('x')", ""},
                 {"cast('2001-02-03' as date)", ""}};
    for (const auto &c : cases) {
        std::unique_ptr<TSQLExpressionItem> e = f.Context.ParseExpression(QString::fromLatin1(c.Sql));
        ASSERT_TRUE(e) << c.Sql;
        EXPECT_EQ(f.Provider.ParseDateLiteral(e.get()).toStdString(), c.Value) << c.Sql;
    }
}

TEST(MySQLProvider, ExtendersWriteTheirClauses)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s =
        f.Context.ParseSelectStatement(QStringLiteral("select a from t"));
    TMYSQLSubQuerySelectExpressionExtender *x = f.BlockExtender(*s);
    ASSERT_TRUE(x);
    x->LockMode = 2;
    // The options are set in the reverse of the order in which they are written, so the expected
    // text shows that the output does not follow the order of the calls.
    x->SetOption(msoNoCache, true);
    x->SetOption(msoHighPriority, true);
    auto into = std::make_unique<TMYSQLSelectIntoOutfile>(&f.Context);
    // File names and option texts are written as literals: quotes doubled, backslashes escaped.
    into->FileName.reset(MySQLStringLiteral(&f.Context, QStringLiteral("C:\\tmp\\it's.txt")));
    // With no enclosing text set, this flag alone writes nothing: the expected output has no
    // Fields part.
    into->FieldsEnclosedOptionally = true;
    // The C++ literal is a single backslash, which is written as two between the quotes.
    into->LinesTerminatedBy.reset(MySQLStringLiteral(&f.Context, QStringLiteral("\\")));
    // The extender takes ownership of the clause here, and into is empty afterwards.
    x->IntoClause.reset(std::move(into));
    const QString out = s->GetSQL(f.Context.DefaultSQLBuilder());
    EXPECT_EQ(out.toStdString(),
              "Select High_Priority SQL_No_Cache a Into Outfile 'C:\\\\tmp\\\\it''s.txt' Lines "
              "Terminated By '\\\\' From t Lock In Share Mode");
    // It reads back as the same statement.
    EXPECT_EQ(f.Regenerated(out).toStdString(), out.toStdString());
}

TEST(MySQLProvider, CriterionWithAnEmptySideIsRefused)
{
    Fixture f;
    // The empty side stands at the start, the end or the middle, or is the missing operand of
    // "not". Even when the text simply ends too early, the error must name a token, so that a
    // message can be built from it.
    for (const char *text : {"> 1 and", "or > 1", "> 1 and and < 5", "not"}) {
        try {
            f.Context.ParseSearchCondition(QString::fromLatin1(text), false);
            FAIL() << text << ": no exception";
        } catch (const EvqSQLError &e) {
            EXPECT_FALSE(e.TokenText().isEmpty()) << text;
        }
    }
    // A wholly empty criterion is not an error: it gives a null expression, which callers must
    // expect.
    std::unique_ptr<TSQLExpressionItem> empty = f.Context.ParseSearchCondition(QString(), false);
    EXPECT_FALSE(empty);
}

TEST(MySQLProvider, DenyIntoClauseRefusesIntoAtItsToken)
{
    Fixture f;
    const QString sql = QStringLiteral("select a into outfile 'x' from t");
    // The same text is read first with the option off, so the later refusal can come only from the
    // option.
    EXPECT_TRUE(f.Context.ParseSelectStatement(sql));
    f.Provider.SetDenyIntoClause(true);
    try {
        f.Context.ParseSelectStatement(sql);
        FAIL() << "no exception";
    } catch (const EvqSQLError &e) {
        EXPECT_EQ(e.TokenText().toStdString(), "into");
    }
}
