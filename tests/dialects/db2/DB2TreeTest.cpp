/*
 * Checks the trees the DB2 parser builds, the SQL written back from them, and the answers of the
 * DB2 syntax provider. Each parsing test binds a provider to a context, reads text through
 * ParseFrom and then either looks into typed nodes or regenerates text for an exact comparison.
 * The limit tests add a step between the two: TransformQueryLimits returns a new statement, and
 * both it and the source are written out to show that the source stayed the same. A naming
 * convention has to be set on the provider before the text is parsed.
 */
#include "CorpusFile.h"
#include "DialectTestSupport.h"
#include "dialects/db2/DB2Nodes.h"
#include "dialects/db2/vqDB2SyntaxProvider.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    TvqDB2SyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

// Gives null when the tree is not a subselect statement or when its first item is not a plain
// SELECT block. A null argument also gives null, so callers only have to test the result.
TSQLSubQuerySelectExpression *FirstBlock(TastNode *Statement)
{
    auto *statement = dynamic_cast<TSQLSubSelectStatement *>(Statement);
    return statement ? dynamic_cast<TSQLSubQuerySelectExpression *>(statement->GetItem(0)) : nullptr;
}

} // namespace

TEST(DB2Trees, TreesOfTheCorpus)
{
    Fixture f;
    ExpectTreeCorpus(QStringLiteral("db2_trees.txt"), f.Context);
}

TEST(DB2Trees, RegeneratedTextOfTheCorpus)
{
    Fixture f;
    ExpectRegeneratedCorpus(QStringLiteral("db2_regen.txt"), f.Context);
}

TEST(DB2Trees, RegeneratedTextUnderSystemNaming)
{
    Fixture f;
    // Set before the corpus runs, since the convention governs both how a slash between names is
    // read and which separator is written.
    f.Provider.SetNamingConvention(db2ncSystem);
    ExpectRegeneratedCorpus(QStringLiteral("db2_regen_system.txt"), f.Context);
}

TEST(DB2Trees, StatementClausesGoIntoTheExtender)
{
    Fixture f;
    // Four clauses that follow the query itself are read in one statement, including its closing
    // semicolon, so the test also covers their order.
    std::unique_ptr<TastNode> node = ParseFrom(
        f.Context, QStringLiteral("select"),
        QStringLiteral("SELECT a FROM t FOR UPDATE OF a, b OPTIMIZE FOR 10 ROWS WITH RS USE AND KEEP "
                       "EXCLUSIVE LOCKS;"));
    ASSERT_TRUE(node);
    // The clauses hang on the statement's extender and not on the SELECT block. Each level is
    // asserted before the next one is used, because a clause that was not read leaves its pointer
    // null.
    auto *extender = dynamic_cast<TDB2SQLSelectStatementExtender *>(node->Extender());
    ASSERT_TRUE(extender);
    auto *update = dynamic_cast<TDB2SQLForUpdateClause *>(extender->AccessClause.get());
    ASSERT_TRUE(update);
    EXPECT_EQ(update->GetCount(), 2);
    ASSERT_TRUE(extender->OptimizeFor && extender->OptimizeFor->RowCount);
    EXPECT_EQ(extender->OptimizeFor->RowCount->Text(), QStringLiteral("10"));
    ASSERT_TRUE(extender->Isolation && extender->Isolation->LockKind);
    EXPECT_EQ(extender->Isolation->IsolationLevel->Text(), QStringLiteral("RS"));
    // The lock word is held in the writer's form, "Exclusive" for EXCLUSIVE, while the isolation
    // level RS keeps its capitals.
    EXPECT_EQ(extender->Isolation->LockKind->Text(), QStringLiteral("Exclusive"));
}

TEST(DB2Trees, SelectAllReadsAllAsTheSelectMode)
{
    Fixture f;
    std::unique_ptr<TastNode> node =
        ParseFrom(f.Context, QStringLiteral("select"), QStringLiteral("SELECT ALL a FROM t"));
    TSQLSubQuerySelectExpression *block = FirstBlock(node.get());
    ASSERT_TRUE(block);
    EXPECT_TRUE(dynamic_cast<TSQLSubQuerySelectModeAll *>(block->SelectMode.get()));
    // The single item is a. Had ALL been read as a column with a as its alias, there would be one
    // item as well, so the mode check above is what tells the two readings apart.
    EXPECT_EQ(block->SelectItems->GetCount(), 1);
    // Where ALL cannot be the mode it stays a column.
    node = ParseFrom(f.Context, QStringLiteral("select"), QStringLiteral("SELECT ALL FROM t"));
    block = FirstBlock(node.get());
    ASSERT_TRUE(block);
    EXPECT_FALSE(block->SelectMode);
    // With FROM right after it, ALL is the only thing that can be selected, so it makes up the one
    // item.
    EXPECT_EQ(block->SelectItems->GetCount(), 1);
}

TEST(DB2Trees, AnUnknownStatementIsAnErrorAtItsToken)
{
    Fixture f;
    try {
        ParseFrom(f.Context, QStringLiteral("select"),
                  QStringLiteral("SELECT a FROM t WITH UR FOR READ ONLY"));
        // Needed because a parse without an error would otherwise leave the test passing with
        // nothing checked.
        FAIL() << "no error";
    } catch (const EvqSQLError &e) {
        // The position is a character offset from 0. "SELECT a FROM t WITH UR " is 24 characters
        // long, so 24 points at FOR: the isolation clause was read, and what comes after it was
        // not.
        EXPECT_EQ(e.TokenPosition(), 24);
    }
}

TEST(DB2Provider, Answers)
{
    TvqDB2SyntaxProvider p;
    QStringList list;
    // One list is passed to several getters in turn. The two entries expected next, after 13 here,
    // show that each getter replaces the contents.
    p.GetAggregateFunctions(list);
    EXPECT_EQ(list.size(), 13);
    p.GetAsteriskAggregateFunctions(list);
    EXPECT_EQ(list, (QStringList{"Count", "Count_Big"}));
    p.GetUnionOperators(list);
    EXPECT_EQ(list,
              (QStringList{"Union", "Union All", "Except", "Except All", "Intersect", "Intersect All"}));
    EXPECT_EQ(p.GetDescription(), QStringLiteral("IBM DB2"));
    EXPECT_EQ(p.GetDummySubQuery(), QStringLiteral("(SELECT NULL FROM SYSIBM.SYSDUMMY1)"));
    EXPECT_EQ(p.WrapTableFunctionCall(QStringLiteral("f(1)")), QStringLiteral("TABLE(f(1))"));
    EXPECT_TRUE(p.FromClauseRequired());
    EXPECT_TRUE(p.SupportsNullsOrdering());
    EXPECT_EQ(p.GetNameSeparator(), QStringLiteral("."));
    EXPECT_FALSE(p.IsSystemNaming());
    // The same provider answers differently from here on: the separator and the naming answer
    // follow the current setting and are not fixed at construction.
    p.SetNamingConvention(db2ncSystem);
    EXPECT_EQ(p.GetNameSeparator(), QStringLiteral("/"));
    EXPECT_TRUE(p.IsSystemNaming());
    // These types take a length, so they are not sizeless. The mixed spelling shows that the
    // comparison ignores case.
    for (const char *t : {"VARCHAR", "Graphic", "char", "CHARACTER", "vargraphic"})
        EXPECT_FALSE(p.IsSizelessType(QString::fromLatin1(t))) << t;
    for (const char *t : {"integer", "clob"})
        EXPECT_TRUE(p.IsSizelessType(QString::fromLatin1(t))) << t;
    // The object's names are bound, never pasted into the text.
    EXPECT_FALSE(TvqDB2SyntaxProvider::FieldsQuery().contains(QStringLiteral("tbname='")));
    // The name parameter occurs twice in the query, so both places have to receive the same bound
    // value.
    EXPECT_EQ(TvqDB2SyntaxProvider::FieldsQuery().count(QStringLiteral(":name")), 2);
}

TEST(DB2Provider, QueryLimitsReadTheFetchFirstCount)
{
    Fixture f;
    struct Case
    {
        // A count is reported only when it is written as a number on a single SELECT. FETCH FIRST
        // ROW ONLY has no number, and the clause after a union is not reported either. In those
        // cases both outputs must be empty.
        const char *Sql;
        bool Found;
        const char *Count;
    } cases[] = {{"SELECT * FROM t FETCH FIRST 5 ROWS ONLY", true, "5"},
                 {"SELECT * FROM t FETCH FIRST ROW ONLY", false, ""},
                 {"SELECT * FROM t", false, ""},
                 {"SELECT a FROM t UNION SELECT b FROM u FETCH FIRST 3 ROWS ONLY", false, ""}};
    for (const Case &c : cases) {
        std::unique_ptr<TastNode> node =
            ParseFrom(f.Context, QStringLiteral("select"), QString::fromLatin1(c.Sql));
        QString offset, count;
        EXPECT_EQ(
            f.Provider.GetQueryLimits(dynamic_cast<TSQLSubSelectStatement *>(node.get()), offset, count),
            c.Found)
            << c.Sql;
        EXPECT_EQ(count, QString::fromLatin1(c.Count)) << c.Sql;
        EXPECT_TRUE(offset.isEmpty());
    }
}

TEST(DB2Provider, TransformQueryLimitsWritesTheWindow)
{
    Fixture f;
    // Without an offset the count becomes a FETCH FIRST clause. With one, the query is wrapped and
    // its rows are numbered from 1: offset 5 and count 10 keep numbers above 5 and up to 15, which
    // are rows 6 to 15. With no count the upper bound is left out.
    struct Case
    {
        // In the wrapped form the order is written twice, inside Over to number the rows and
        // outside to sort the result, as an inner order does not bind the outer query. A union is
        // wrapped even without an offset, so that the limit covers both of its parts.
        const char *Sql, *Offset, *Count, *Out;
    } cases[] = {
        // The statement's order goes before the FETCH FIRST, so that the first rows in that order are kept.
        {"SELECT a, b FROM t ORDER BY a", "", "10", "Select a, b From t Order By a Fetch First 10 Rows Only"},
        {"SELECT a FROM t FETCH FIRST 3 ROWS ONLY", "", "10", "Select a From t Fetch First 10 Rows Only"},
        {"SELECT a FROM t FETCH FIRST 3 ROWS ONLY", "", "", "Select a From t"},
        {"SELECT a FROM t ORDER BY a FETCH FIRST 3 ROWS ONLY", "", "", "Select a From t Order By a"},
        {"SELECT a, b FROM t ORDER BY a", "5", "10",
         "Select q.a a, q.b b From (Select a a, b b, ROW_NUMBER() Over (Order By a) As RNColumn From t) q "
         "Where "
         "(q.RNColumn > 5) And (q.RNColumn <= 5 + 10) Order By q.a"},
        {"SELECT a, b FROM t", "5", "",
         "Select q.a a, q.b b From (Select a a, b b, ROW_NUMBER() Over () As RNColumn From t) q Where "
         "(q.RNColumn "
         "> 5)"},
        {"SELECT a FROM t UNION SELECT b FROM u", "", "10",
         "Select * From (Select a a From t UNION Select b From u) q Fetch First 10 Rows Only"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TastNode> node =
            ParseFrom(f.Context, QStringLiteral("select"), QString::fromLatin1(c.Sql));
        auto *statement = dynamic_cast<TSQLSubSelectStatement *>(node.get());
        ASSERT_TRUE(statement) << c.Sql;
        // Taken before the call, because afterwards an edit made in place could no longer be
        // noticed.
        const QString before = Regenerate(f.Context, statement);
        std::unique_ptr<TSQLSubSelectStatement> limited = f.Provider.TransformQueryLimits(
            statement, QString::fromLatin1(c.Offset), QString::fromLatin1(c.Count));
        ASSERT_TRUE(limited) << c.Sql;
        EXPECT_EQ(Regenerate(f.Context, limited.get()).toStdString(), c.Out) << c.Sql;
        // The given statement is not changed.
        EXPECT_EQ(Regenerate(f.Context, statement), before) << c.Sql;
    }
}

TEST(DB2Provider, TransformQueryLimitsTakesIntegersOnly)
{
    Fixture f;
    std::unique_ptr<TastNode> node =
        ParseFrom(f.Context, QStringLiteral("select"), QStringLiteral("SELECT a FROM t"));
    auto *statement = dynamic_cast<TSQLSubSelectStatement *>(node.get());
    const struct
    {
        // Bad is the value the message must name. The offset and the count are both checked: with
        // "5" and "1+1" the valid offset passes and the count is reported. The long row of nines
        // consists of digits only but is too large for an integer, so it gets the same message.
        const char *Offset, *Count, *Bad;
    } cases[] = {{"", "abc", "abc"},
                 {"", "-1", "-1"},
                 {"1) or (1=1", "", "1) or (1=1"},
                 {"5", "1+1", "1+1"},
                 {"", "99999999999999999999", "99999999999999999999"}};
    for (const auto &c : cases) {
        try {
            f.Provider.TransformQueryLimits(statement, QString::fromLatin1(c.Offset),
                                            QString::fromLatin1(c.Count));
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test at the first one.
            ADD_FAILURE() << "no error for " << c.Bad;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message().toStdString(), QStringLiteral("'%1' is not a valid integer value")
                                                     .arg(QString::fromLatin1(c.Bad))
                                                     .toStdString());
        }
    }
}

TEST(DB2Provider, NamesNeedQuotesExactlyWhereTheGrammarSaysSo)
{
    Fixture f;
    const struct
    {
        // Being a keyword does not decide the matter: "Value", "end" and "b" may stand bare, while
        // "Year" and "DISTINCT" may not. The others fail by their characters: a blank, a leading
        // digit, a slash and a tilde.
        const char *Name;
        bool Bare;
    } cases[] = {{"MyCol", true},     {"Value", true},   {"end", true},   {"b", true},    {"Year", false},
                 {"DISTINCT", false}, {"my col", false}, {"1abc", false}, {"a/b", false}, {"~", false}};
    for (const auto &c : cases)
        EXPECT_EQ(f.Context.IsValidIdentifier(QString::fromLatin1(c.Name)), c.Bare) << c.Name;
    std::unique_ptr<TastNode> node = ParseFrom(f.Context, QStringLiteral("select"),
                                               QStringLiteral("SELECT \"Year\", \"Value\", \"a b\" FROM t"));
    // "Value" could stand bare but keeps its quotes, so the writer follows how a name was read and
    // not only whether it needs quoting.
    EXPECT_EQ(Regenerate(f.Context, node.get()).toStdString(), "Select \"Year\", \"Value\", \"a b\" From t");
}
