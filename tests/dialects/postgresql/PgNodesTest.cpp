// The PostgreSQL tree classes and extenders: what they write, and copies of them. Statements are read
// by the universal grammar in a context whose provider carries this dialect's extenders.
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "dialects/postgresql/PGSQLNodes.h"
#include "dialects/postgresql/PGSQLRowLimits.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <gtest/gtest.h>

namespace {

// Builds the PostgreSQL-only parts of a statement by hand and compares the text written from the
// tree. The extender classes are registered before anything is parsed, so the nodes of a parsed
// statement carry extenders that the tests reach through Extender(). Limits are hung on the
// statement's extender and the Into clause on the extender of a single select, and the tree is
// then written on one line or in the default format. The row limit tests also read the parts back
// as text and rewrite them on a copy.
struct Fixture
{
    // Declared before Context, which is given a pointer to it, so that it is destroyed after
    // Context.
    TvqUniversalSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture()
    {
        // The registration goes by node class: the whole statement gets the extender that holds
        // limit and offset, the single select inside it the one that holds the Into clause.
        Provider.RegisterExtender(TSQLSubSelectStatement::StaticClass(),
                                  TPgSQLSubSelectStatementExtender::StaticClass());
        Provider.RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(),
                                  TPgSQLSubQuerySelectExpressionExtender::StaticClass());
        Context.SetSyntaxProvider(&Provider);
    }
    std::unique_ptr<TSQLSelectStatement> Parse(const char *Sql)
    {
        return Context.ParseSelectStatement(QString::fromLatin1(Sql));
    }
    // Gives null when the statement's extender is of another class or there is none, as the cast
    // is a checked one.
    static TPgSQLSubSelectStatementExtender *Limits(TSQLSelectStatement &S)
    {
        return dynamic_cast<TPgSQLSubSelectStatementExtender *>(S.Extender());
    }
    void SetLimits(TSQLSelectStatement &S, int Count, int Offset)
    {
        // The pointer is used without a check, so the statement has to come from this fixture's
        // Parse, where the extender is registered.
        TPgSQLSubSelectStatementExtender *e = Limits(S);
        // A negative number leaves the part as it is and does not remove one already set; zero is
        // a real value. SetLimits(s, -1, 3) therefore sets an offset alone.
        if (Count >= 0) {
            auto limit = std::make_unique<TSQLLimit>(&Context);
            limit->Count = static_cast<std::uint64_t>(Count);
            e->LimitPart.reset(std::move(limit));
        }
        if (Offset >= 0) {
            auto offset = std::make_unique<TSQLOffset>(&Context);
            offset->Offset = Offset;
            e->OffsetPart.reset(std::move(offset));
        }
    }
    // The default formats: main parts on lines of their own.
    QString Formatted(TastNode *Node)
    {
        TSQLBuilder b;
        return Node->GetSQL(&b);
    }
    QString OneLine(TastNode *Node)
    {
        TSQLBuilder b;
        // With this off, the main parts are joined by blanks and not by "\r\n", so an expected
        // text fits on one line.
        b.MainQueryFormat()->SetMainPartsFromNewLine(false);
        return Node->GetSQL(&b);
    }
    std::unique_ptr<TastTokenIdentifier> Name(const char *Text)
    {
        return TastTokenIdentifier::CreateWithName(&Context, QString::fromLatin1(Text), false);
    }
};

} // namespace

TEST(PgNodes, IntoClauseStandsBetweenSelectListAndFrom)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s = f.Parse("select a from b");
    // The Into clause belongs to one select and not to the statement, so the extender is taken
    // from the first select expression.
    auto *block =
        dynamic_cast<TPgSQLSubQuerySelectExpressionExtender *>(s->GetFirstSelectExpression()->Extender());
    ASSERT_TRUE(block);
    auto into = std::make_unique<TPgSQLSelectIntoClause>(&f.Context);
    into->Temporary = true;
    into->TableName.reset(std::make_unique<TSQLQualifiedName>(&f.Context));
    into->TableName->Add(f.Name("t"));
    // Ownership passes to the extender here and the local pointer is left empty, so the later
    // change has to go through block->IntoClause.
    block->IntoClause.reset(std::move(into));
    EXPECT_EQ(f.OneLine(s.get()).toStdString(), "Select a Into Temporary Table t From b");
    // The tree is written anew on each call, so changing the flag is enough: Temporary goes and
    // the word Table stays.
    block->IntoClause->Temporary = false;
    EXPECT_EQ(f.Formatted(s.get()).toStdString(), "Select a\r\nInto Table t\r\nFrom b");
}

TEST(PgNodes, LimitAndOffsetFollowTheStatement)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s = f.Parse("select 1");
    ASSERT_TRUE(Fixture::Limits(*s));
    f.SetLimits(*s, 10, 5);
    EXPECT_EQ(f.Formatted(s.get()).toStdString(), "Select 1\r\nLimit 10\r\nOffset 5");
    EXPECT_EQ(f.OneLine(s.get()).toStdString(), "Select 1 Limit 10 Offset 5");

    std::unique_ptr<TSQLSelectStatement> offsetOnly = f.Parse("select 1 from t order by 1");
    // The -1 leaves the limit part unset, which shows that an offset is written without a limit
    // and after Order By.
    f.SetLimits(*offsetOnly, -1, 3);
    EXPECT_EQ(f.OneLine(offsetOnly.get()).toStdString(), "Select 1 From t Order By 1 Offset 3");
}

TEST(PgNodes, CopiesCarryTheirOwnLimitParts)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s = f.Parse("select 1");
    f.SetLimits(*s, 10, 5);
    std::unique_ptr<TSQLSelectStatement> copy = astClone(*s, &f.Context);
    auto *copied = dynamic_cast<TPgSQLSubSelectStatementExtender *>(copy->Extender());
    ASSERT_TRUE(copied && copied->LimitPart && copied->OffsetPart);
    // Different addresses show that the copy has parts of its own and does not point at those of
    // its source.
    EXPECT_NE(copied->LimitPart.get(), Fixture::Limits(*s)->LimitPart.get());
    EXPECT_NE(copied->OffsetPart.get(), Fixture::Limits(*s)->OffsetPart.get());
    // The source is destroyed before the copy is written, so the text can come only from what the
    // copy itself owns.
    s.reset();
    EXPECT_EQ(f.OneLine(copy.get()).toStdString(), "Select 1 Limit 10 Offset 5");
}

TEST(PgNodes, OperatorsParametersAndSubscripts)
{
    Fixture f;
    auto op = std::make_unique<TPGSQLOperator>(&f.Context);
    op->Text = QStringLiteral("+");
    EXPECT_EQ(f.OneLine(op.get()).toStdString(), "Operator(+)");
    // The schema is optional: without it only the operator's text stands in the parentheses, with
    // it the name and a dot come first.
    op->Schema.reset(f.Name("pg_catalog"));
    EXPECT_EQ(f.OneLine(op.get()).toStdString(), "Operator(pg_catalog.+)");
    std::unique_ptr<TPGSQLOperator> opCopy = astClone(*op, &f.Context);
    EXPECT_EQ(f.OneLine(opCopy.get()).toStdString(), "Operator(pg_catalog.+)");

    auto param = std::make_unique<TPGSQLPositionalParam>(&f.Context);
    param->Number = 12;
    EXPECT_EQ(f.OneLine(param.get()).toStdString(), "$12");
    std::unique_ptr<TPGSQLPositionalParam> paramCopy = astClone(*param, &f.Context);
    EXPECT_EQ(f.OneLine(paramCopy.get()).toStdString(), "$12");

    auto a = std::make_unique<TPGSQLExpressionArraySelection>(&f.Context);
    a->Operand.reset(f.Context.ParseExpression(QStringLiteral("a")));
    a->Index.reset(f.Context.ParseExpression(QStringLiteral("2")));
    EXPECT_EQ(f.OneLine(a.get()).toStdString(), "a[2]");
    // The upper bound turns the subscript into a slice: the same node writes a[2] without it and
    // a[2:3] with it.
    a->UpperBound.reset(f.Context.ParseExpression(QStringLiteral("3")));
    EXPECT_EQ(f.OneLine(a.get()).toStdString(), "a[2:3]");
}

TEST(PgRowLimits, ReadBack)
{
    Fixture f;
    // Both start with some text, so the checks below prove that the call empties them even when it
    // answers false.
    QString offset = QStringLiteral("x"), count = QStringLiteral("y");
    EXPECT_FALSE(PgSQLGetQueryLimits(nullptr, offset, count));
    EXPECT_TRUE(offset.isEmpty() && count.isEmpty());
    std::unique_ptr<TSQLSelectStatement> s = f.Parse("select 1");
    // A statement without limits is still a successful read: the answer is true and both texts are
    // empty.
    EXPECT_TRUE(PgSQLGetQueryLimits(s.get(), offset, count));
    EXPECT_TRUE(offset.isEmpty() && count.isEmpty());
    f.SetLimits(*s, 10, 20);
    EXPECT_TRUE(PgSQLGetQueryLimits(s.get(), offset, count));
    EXPECT_EQ(offset.toStdString(), "20");
    EXPECT_EQ(count.toStdString(), "10");
}

TEST(PgRowLimits, RewrittenOnACopy)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s = f.Parse("select a from t");
    f.SetLimits(*s, 10, 20);
    const struct
    {
        // An empty text removes the part and does not keep the old one: from Limit 10 Offset 20,
        // an offset of "5" with an empty count leaves only Offset 5. The text "0" is a value and
        // is written. The last count is 2^64 - 1, the greatest an unsigned 64-bit number holds.
        const char *Offset, *Count, *Out;
    } cases[] = {{"5", "", "Select a From t Offset 5"},
                 {"", "", "Select a From t"},
                 {"", "7", "Select a From t Limit 7"},
                 {"0", "18446744073709551615", "Select a From t Limit 18446744073709551615 Offset 0"}};
    for (const auto &c : cases) {
        std::unique_ptr<TSQLSubSelectStatement> copy =
            PgSQLTransformQueryLimits(s.get(), QString::fromLatin1(c.Offset), QString::fromLatin1(c.Count));
        ASSERT_TRUE(copy);
        EXPECT_EQ(f.OneLine(copy.get()).toStdString(), c.Out);
    }
    // The four rewrites above worked on copies, so the source still has the limits it was given.
    EXPECT_EQ(f.OneLine(s.get()).toStdString(), "Select a From t Limit 10 Offset 20");
    // Without a statement the result is an empty pointer and not an exception.
    EXPECT_FALSE(PgSQLTransformQueryLimits(nullptr, QString(), QString()));

    // Anything but a plain integer of the part's range is refused, and the statement keeps its parts.
    const struct
    {
        // The two big numbers are each one past the end of their range: 2^31 for the offset, which
        // is a signed 32-bit number, and 2^64 for the count. The pair "x" and "1" shows that a
        // good count does not make up for a bad offset.
        const char *Offset, *Count;
    } refused[] = {{"", "-1"},         {"", "1.5"}, {"", "10 or 1=1"},
                   {"2147483648", ""}, {"x", "1"},  {"", "18446744073709551616"}};
    for (const auto &r : refused) {
        EXPECT_THROW(
            PgSQLTransformQueryLimits(s.get(), QString::fromLatin1(r.Offset), QString::fromLatin1(r.Count)),
            Exception)
            << r.Offset << " " << r.Count;
    }
    EXPECT_EQ(f.OneLine(s.get()).toStdString(), "Select a From t Limit 10 Offset 20");

    // A statement of another dialect's context cannot hold them.
    TvqUniversalSyntaxProvider plain;
    TvqBaseSQLContext other;
    other.SetSyntaxProvider(&plain);
    std::unique_ptr<TSQLSelectStatement> foreign = other.ParseSelectStatement(QStringLiteral("select 1"));
    EXPECT_THROW(PgSQLTransformQueryLimits(foreign.get(), QString(), QStringLiteral("1")), Exception);
    // With both texts empty there is no part to store, so the very statement that was refused
    // above is now copied.
    EXPECT_TRUE(PgSQLTransformQueryLimits(foreign.get(), QString(), QString()));
}
