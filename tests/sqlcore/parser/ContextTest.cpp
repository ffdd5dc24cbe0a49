#include "TestDialect.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <gtest/gtest.h>

using namespace testlang;

namespace {

struct ChangeCounter
{
    int Count = 0;
    void OnChange(TObject *) { ++Count; }
};

} // namespace

TEST(ParseContext, SelectErrorsNameTheTokenAndItsPlace)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    struct Case
    {
        const char *Text;
        const char *Token;
        int Line, Column;
    } cases[] = {
        {"", "EOF", 1, 1},
        {"from t", "from", 1, 1},
        {"select a,\n  , b", ",", 2, 3},
        {"select a from t where\n", "EOF", 2, 1},
        {"select a /* not closed", "/*", 1, 10},
    };
    for (const Case &c : cases) {
        try {
            context.ParseSelectStatement(c.Text);
            ADD_FAILURE() << c.Text;
        } catch (const EvqSQLError &e) {
            EXPECT_EQ(e.TokenText(), c.Token) << c.Text;
            EXPECT_EQ(e.TokenLine(), c.Line) << c.Text;
            EXPECT_EQ(e.TokenColumn(), c.Column) << c.Text;
            EXPECT_TRUE(e.Message().startsWith("Invalid SELECT statement.\r\n Unexpected token")) << c.Text;
        }
    }
    EXPECT_THROW(context.ParseFromObject("1"), EvqSQLError);
    EXPECT_EQ(context.ParseExpression("1 +"), nullptr);
    EXPECT_EQ(context.ParseSearchCondition("= 1"), nullptr);
}

TEST(ParseContext, WithoutAProvider)
{
    TvqBaseSQLContext context;
    try {
        context.ParseSelectStatement("select a");
        FAIL();
    } catch (const EvqSQLError &) {
        FAIL() << "not a parse error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Syntax provider is not specified");
    }
    EXPECT_THROW(context.ParseExpression("a"), Exception);
    std::unique_ptr<TastTokenIdentifier> id = context.ParseIdentifier("any text");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->Text(), "any text");
    EXPECT_FALSE(context.IsValidIdentifier("abc"));
}

TEST(ParseContext, IdentifiersAndNames)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    struct Case
    {
        const char *Text;
        bool Valid;
    } cases[] = {{"abc", true}, {"select", false}, {" abc", false}, {"\"abc\"", false},
                 {"", false},   {"a b", false},    {"abc--", false}};
    for (const Case &c : cases)
        EXPECT_EQ(context.IsValidIdentifier(c.Text), c.Valid) << c.Text;

    std::unique_ptr<TastTokenIdentifier> quoted = context.MakeIdentifier("a b\"c");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->Text(), "a b\"c");
    EXPECT_TRUE(quoted->CaseSensitive());
    std::unique_ptr<TastTokenIdentifier> plain = context.MakeIdentifier("Abc");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->CaseSensitive());
    EXPECT_EQ(context.ParseIdentifier(" abc"), nullptr);

    std::unique_ptr<TSQLQualifiedName> name = context.ParseQualifiedName("s.t");
    ASSERT_TRUE(name);
    ASSERT_EQ(name->GetCount(), 2);
    EXPECT_EQ(name->GetItem(0)->Text(), "t");
    EXPECT_EQ(context.ParseQualifiedName(""), nullptr);
    EXPECT_EQ(context.ParseQualifiedName("a.b.c"), nullptr);
}

TEST(ParseContext, ObjectProbeIsBuiltFromQuotedNameParts)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    // Unquoted names of an upper-case dialect mean their upper-case form; quoting keeps that meaning.
    EXPECT_EQ(context.ObjectExistsQuery("s.t").toStdString(),
              "select 1 as dummy_value from \"S\".\"T\" where 0<>0");
    EXPECT_EQ(context.ObjectExistsQuery("t where 1=1; delete from t"), "");
    EXPECT_EQ(context.ObjectExistsQuery(""), "");
}

TEST(ParseContext, AChangeOfDialectRechecksIdentifiersWithTheNewDialect)
{
    TestProvider plain;
    TestProvider reserving("order");
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&plain);
    ChangeCounter changes;
    context.SyntaxProviderChangeEvent()->AddMethod<&ChangeCounter::OnChange>(&changes);

    std::unique_ptr<TastTokenIdentifier> id = TastTokenIdentifier::CreateWithName(&context, "order", false);
    EXPECT_TRUE(id->ValidUnquoted());
    // Warm the identifier cache of the old dialect.
    EXPECT_TRUE(context.IsValidIdentifier("order"));

    context.BeginUpdate();
    context.SetSyntaxProvider(&reserving);
    EXPECT_EQ(changes.Count, 0);
    context.EndUpdate();
    EXPECT_EQ(changes.Count, 1);
    // Re-checked with the new dialect, where the word is reserved: it now needs quotes.
    EXPECT_FALSE(id->ValidUnquoted());
    EXPECT_FALSE(context.IsValidIdentifier("order"));

    // A setting of the provider that changes the dialect counts as a change too.
    reserving.SetIdentCaseSens(icsNonSensitive);
    EXPECT_EQ(changes.Count, 2);
}

TEST(ParseContext, AFreedProviderDetachesItself)
{
    TvqBaseSQLContext context;
    {
        TestProvider provider;
        context.SetSyntaxProvider(&provider);
        EXPECT_TRUE(context.HasSyntaxProvider());
    }
    EXPECT_EQ(context.SyntaxProvider(), nullptr);
}

TEST(ParseContext, FunctionNameLists)
{
    TestProvider provider;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&provider);
    TSQLQualifiedName count(&context);
    count.AppendName("count", false);
    EXPECT_TRUE(context.IsAggregateFunction(count));
    EXPECT_TRUE(context.IsAsteriskAggregateFunction(count));
    context.NormalizeAggregateName(count);
    ASSERT_EQ(count.GetCount(), 1);
    EXPECT_EQ(count.GetItem(0)->Text(), "Count");
    TSQLQualifiedName other(&context);
    other.AppendName("median", false);
    EXPECT_FALSE(context.IsAggregateFunction(other));
    EXPECT_EQ(context.GetComparisonOperators().size(), 6);
}
