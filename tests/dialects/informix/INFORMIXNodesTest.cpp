// The Informix nodes and extenders, written through a context whose provider attaches the two extenders
// (the trees come from the universal reader, the Informix parts are set by hand).
#include "dialects/informix/INFORMIXNodes.h"

#include "DialectTestSupport.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "dialects/informix/INFORMIXRowLimits.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <gtest/gtest.h>

namespace {

// Shared setup for these tests. A statement parsed here starts with an empty window; a test then
// fills in the extender's fields and regenerates the SQL to see what they add.
struct Fixture
{
    Fixture()
    {
        // Each extender class is registered under the node class it extends, and this happens
        // before the provider is given to the context and before any parsing. A provider without
        // the registrations yields blocks that InformixTransformQueryLimits refuses, as the last
        // test shows.
        Provider.RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(),
                                  TinfSQLSubQuerySelectExpressionExtender::StaticClass());
        Provider.RegisterExtender(TSQLSelectStatement::StaticClass(),
                                  TinfSQLSelectStatementExtender::StaticClass());
        Context.SetSyntaxProvider(&Provider);
    }

    // Gives null when the parsed root is not a TSQLSelectStatement, so callers assert on the
    // result before using it.
    std::unique_ptr<TSQLSelectStatement> Parse(const char *Text)
    {
        std::unique_ptr<TastNode> node =
            ParseFrom(Context, QStringLiteral("select"), QString::fromUtf8(Text));
        return std::unique_ptr<TSQLSelectStatement>(dynamic_cast<TSQLSelectStatement *>(node.release()));
    }

    // Looks only at the statement's first item and returns a borrowed pointer. It is null both
    // when that item is not a plain query block and when the block carries no Informix extender.
    static TinfSQLSubQuerySelectExpressionExtender *BlockExtender(TSQLSelectStatement &Statement)
    {
        auto *block = dynamic_cast<TSQLSubQuerySelectExpression *>(Statement.GetItem(0));
        return block ? dynamic_cast<TinfSQLSubQuerySelectExpressionExtender *>(block->Extender()) : nullptr;
    }

    // Builds the token on the fixture's context and hands ownership to the caller, which passes it
    // on to FirstKeyword.
    std::unique_ptr<TastTokenKeyword> Keyword(const char *Text)
    {
        auto k = std::make_unique<TastTokenKeyword>(&Context);
        k->SetText(QString::fromLatin1(Text));
        return k;
    }

    // A block whose extender holds the given SKIP, keyword and count texts.
    std::unique_ptr<TSQLSelectStatement> Limited(const char *Sql, const char *Skip, const char *Keyword,
                                                 const char *Count)
    {
        // When no block extender is found, the statement still comes back, only without the
        // window. A failed parse comes back as null.
        std::unique_ptr<TSQLSelectStatement> s = Parse(Sql);
        if (TinfSQLSubQuerySelectExpressionExtender *x = s ? BlockExtender(*s) : nullptr) {
            // Empty Skip and Count texts stand for an absent part. Only Keyword may be null, and
            // then FirstKeyword stays unset.
            x->SkipCountText = QString::fromLatin1(Skip);
            if (Keyword)
                x->FirstKeyword.reset(this->Keyword(Keyword));
            x->FirstCountText = QString::fromLatin1(Count);
        }
        return s;
    }

    // Declared before Context, so the context that was given this provider's address is destroyed
    // first.
    TvqUniversalSyntaxProvider Provider;
    TvqBaseSQLContext Context;
};

} // namespace

// The expected texts fix the order inside a block: Skip with its count, then the keyword with its
// count, then Distinct, then the select list. The keyword is written as it was set, so First,
// Limit and Middle share one path, and an extender left empty adds nothing to the SQL.
TEST(INFORMIXNodes, BlockWritesSkipAndFirstBeforeTheMode)
{
    Fixture f;
    struct Case
    {
        const char *Sql, *Skip, *Keyword, *Count, *Expected;
    } cases[] = {
        {"SELECT DISTINCT a FROM t WHERE a > 1", "2", "First", "10",
         "Select Skip 2 First 10 Distinct a From t Where a > 1"},
        {"SELECT a FROM t", "", "Limit", "3", "Select Limit 3 a From t"},
        {"SELECT a FROM t", "", "Middle", "4", "Select Middle 4 a From t"},
        {"SELECT a FROM t", "5", nullptr, "", "Select Skip 5 a From t"},
        {"SELECT a, b FROM t GROUP BY a, b HAVING a > 1 ORDER BY a", "", nullptr, "",
         "Select a, b From t Group By a, b Having a > 1 Order By a"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TSQLSelectStatement> s = f.Parse(c.Sql);
        ASSERT_TRUE(s) << c.Sql;
        TinfSQLSubQuerySelectExpressionExtender *x = Fixture::BlockExtender(*s);
        ASSERT_TRUE(x) << c.Sql;
        x->SkipCountText = QString::fromLatin1(c.Skip);
        if (c.Keyword)
            x->FirstKeyword.reset(f.Keyword(c.Keyword));
        x->FirstCountText = QString::fromLatin1(c.Count);
        // simplified() folds line breaks and runs of blanks into single spaces, so the comparison
        // covers the words and their order but not the layout.
        EXPECT_EQ(Regenerate(f.Context, s.get()).simplified().toStdString(), c.Expected);
    }
}

TEST(INFORMIXNodes, CloningABlockCopiesItsCounts)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s = f.Parse("SELECT a FROM t");
    ASSERT_TRUE(s);
    TinfSQLSubQuerySelectExpressionExtender *x = Fixture::BlockExtender(*s);
    ASSERT_TRUE(x);
    x->SkipCountText = QStringLiteral("7");
    x->FirstKeyword.reset(f.Keyword("First"));
    x->FirstCountText = QStringLiteral("8");
    // The copy starts as an empty statement on the same context; Assign has to bring over the
    // block together with its extender and the extender's three fields.
    auto copy = std::make_unique<TSQLSelectStatement>(&f.Context);
    copy->Assign(s.get());
    TinfSQLSubQuerySelectExpressionExtender *y = Fixture::BlockExtender(*copy);
    ASSERT_TRUE(y);
    EXPECT_EQ(y->SkipCountText, QStringLiteral("7"));
    EXPECT_EQ(y->FirstCountText, QStringLiteral("8"));
    ASSERT_TRUE(y->FirstKeyword);
    // Each extender owns its keyword token, so the copy needs one of its own. A shared pointer
    // would be freed twice and would let a change to one statement show up in the other.
    EXPECT_NE(y->FirstKeyword.get(), x->FirstKeyword.get());
    EXPECT_EQ(Regenerate(f.Context, copy.get()).simplified(),
              QStringLiteral("Select Skip 7 First 8 a From t"));
}

// The clause belongs to the statement's extender and not to a block's, which is why it follows
// Order By instead of standing near the select list.
TEST(INFORMIXNodes, StatementWritesItsForClauseLast)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s = f.Parse("SELECT a FROM t ORDER BY a");
    ASSERT_TRUE(s);
    auto *x = dynamic_cast<TinfSQLSelectStatementExtender *>(s->Extender());
    ASSERT_TRUE(x);
    // With ForClause unset nothing is added, which gives the baseline for the second comparison.
    EXPECT_EQ(Regenerate(f.Context, s.get()).simplified(), QStringLiteral("Select a From t Order By a"));
    auto clause = std::make_unique<TastTokenList>(&f.Context);
    clause->AddKeyword(QStringLiteral("For"), false);
    clause->AddKeyword(QStringLiteral("Read"), true);
    clause->AddKeyword(QStringLiteral("Only"), true);
    x->ForClause.reset(std::move(clause));
    EXPECT_EQ(Regenerate(f.Context, s.get()).simplified(),
              QStringLiteral("Select a From t Order By a For Read Only"));
}

TEST(INFORMIXNodes, ExpressionForms)
{
    Fixture f;
    // Parses a single expression, so the same helper supplies the column a and the literals 1 and
    // 2. The result is null if the parsed node is not an expression item.
    auto column = [&f](const char *Name) {
        return std::unique_ptr<TSQLExpressionItem>(dynamic_cast<TSQLExpressionItem *>(
            ParseFrom(f.Context, QStringLiteral("expression"), QString::fromLatin1(Name)).release()));
    };
    // The operand is moved into the new node, while the two bounds are kept as plain text and
    // written between the brackets.
    auto substring =
        TSQLExpressionExpressionItem::CreateWithOperand<TinfSQLSubstringOperator>(&f.Context, column("a"));
    substring->StartText = QStringLiteral("1");
    substring->EndText = QStringLiteral("3");
    // Compared without simplified(), so the spacing is part of the check: no blank after the comma
    // here, but one between the items of Set(1, 2).
    EXPECT_EQ(Regenerate(f.Context, substring.get()), QStringLiteral("a[1,3]"));

    auto set = std::make_unique<TinfSQLConctructorExpression>(&f.Context);
    set->KindText = QStringLiteral("Set");
    set->Add(column("1"));
    set->Add(column("2"));
    EXPECT_EQ(Regenerate(f.Context, set.get()), QStringLiteral("Set(1, 2)"));
    // A copy has to carry both the kind word and the item list; losing either would change the
    // regenerated text.
    auto copy = std::make_unique<TinfSQLConctructorExpression>(&f.Context);
    copy->Assign(set.get());
    EXPECT_EQ(Regenerate(f.Context, copy.get()), QStringLiteral("Set(1, 2)"));

    auto multiset = std::make_unique<TinfSQLCollectionSubquery>(&f.Context);
    multiset->KindText = QStringLiteral("MultiSet");
    // The collection takes ownership of the whole parsed statement and writes it inside its
    // parentheses.
    multiset->Statement.reset(f.Parse("SELECT a FROM t"));
    EXPECT_EQ(Regenerate(f.Context, multiset.get()).simplified(),
              QStringLiteral("MultiSet(Select a From t)"));
}

// A true result means at least one part of a window was found, and a missing part is reported as
// empty text. The union is reported as unlimited with both outputs empty.
TEST(INFORMIXRowLimits, ReadingTheWindow)
{
    Fixture f;
    struct Case
    {
        const char *Sql, *Skip, *Keyword, *Count;
        bool Result;
        const char *Offset, *ReadCount;
    } cases[] = {
        {"SELECT * FROM t", "10", "First", "5", true, "10", "5"},
        {"SELECT * FROM t", "", "First", "5", true, "", "5"},
        {"SELECT * FROM t", "2", "Limit", "3", true, "2", "3"},
        {"SELECT * FROM t", "", nullptr, "", false, "", ""},
        // SKIP alone keeps its offset.
        {"SELECT * FROM t", "4", nullptr, "", true, "4", ""},
        // The MIDDLE rows are not those after the skipped ones.
        {"SELECT * FROM t", "2", "Middle", "4", true, "", "4"},
        {"SELECT a FROM t UNION SELECT b FROM u", "1", "First", "2", false, "", ""},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TSQLSelectStatement> s = f.Limited(c.Sql, c.Skip, c.Keyword, c.Count);
        ASSERT_TRUE(s) << c.Sql;
        // Both outputs start as x, so the cases expecting empty text also prove that the function
        // clears them, even when it returns false.
        QString offset = QStringLiteral("x"), count = QStringLiteral("x");
        EXPECT_EQ(InformixGetQueryLimits(s.get(), offset, count), c.Result) << c.Sql << c.Skip;
        EXPECT_EQ(offset.toStdString(), c.Offset) << c.Sql << c.Skip;
        EXPECT_EQ(count.toStdString(), c.ReadCount) << c.Sql << c.Skip;
    }
}

// The new window replaces the old one entirely instead of merging with it. Skip 3 Middle 4
// rewritten with no offset and count 5 becomes First 5, and two empty texts remove the window. The
// offset 007 comes out as Skip 7, so the digits are normalised and not copied through.
TEST(INFORMIXRowLimits, RewritingTheWindow)
{
    Fixture f;
    struct Case
    {
        const char *Skip, *Keyword, *Count, *Offset, *NewCount, *Expected;
    } cases[] = {
        {"", nullptr, "", "10", "5", "Select Skip 10 First 5 * From t"},
        {"3", "Middle", "4", "", "5", "Select First 5 * From t"},
        {"", nullptr, "", "10", "", "Select Skip 10 * From t"},
        {"2", "Limit", "3", "", "", "Select * From t"},
        {"", nullptr, "", "007", "", "Select Skip 7 * From t"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TSQLSelectStatement> s = f.Limited("SELECT * FROM t", c.Skip, c.Keyword, c.Count);
        ASSERT_TRUE(s);
        // Taken before the call to show that the rewrite goes into a separate statement and leaves
        // the source as it was.
        const QString before = Regenerate(f.Context, s.get());
        std::unique_ptr<TSQLSubSelectStatement> copy = InformixTransformQueryLimits(
            s.get(), QString::fromLatin1(c.Offset), QString::fromLatin1(c.NewCount));
        ASSERT_TRUE(copy);
        EXPECT_EQ(Regenerate(f.Context, copy.get()).simplified().toStdString(), c.Expected);
        EXPECT_EQ(Regenerate(f.Context, s.get()), before);
    }
    // A null statement yields null and no exception, unlike the refusals in the next test.
    EXPECT_EQ(InformixTransformQueryLimits(nullptr, QStringLiteral("1"), QString()), nullptr);
}

TEST(INFORMIXRowLimits, WhatCannotBeWrittenIsRefused)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> block = f.Parse("SELECT * FROM t");
    // Only plain digits within range pass. A sign, trailing SQL, a fraction, a leading blank and a
    // letter are refused, as is a number of more than twenty digits, which no 64-bit integer can
    // hold. Each text is tried as offset and as count with the other one empty, so both arguments
    // are shown to be checked.
    for (const char *text : {"-1", "5; drop table t", "1.5", " 5", "a", "99999999999999999999999"}) {
        EXPECT_THROW(InformixTransformQueryLimits(block.get(), QString::fromLatin1(text), QString()),
                     Exception)
            << text;
        EXPECT_THROW(InformixTransformQueryLimits(block.get(), QString(), QString::fromLatin1(text)),
                     Exception)
            << text;
    }
    // A union would need a derived table, which the dialect does not read.
    std::unique_ptr<TSQLSelectStatement> chain = f.Parse("SELECT a FROM t UNION SELECT b FROM u");
    // Both numbers are valid here, so the exception can only come from the shape of the statement.
    EXPECT_THROW(InformixTransformQueryLimits(chain.get(), QStringLiteral("1"), QStringLiteral("2")),
                 Exception);
    // Without the Informix block extender the window would have nowhere to go.
    TvqUniversalSyntaxProvider plain;
    TvqBaseSQLContext context;
    context.SetSyntaxProvider(&plain);
    std::unique_ptr<TastNode> other =
        ParseFrom(context, QStringLiteral("select"), QStringLiteral("SELECT * FROM t"));
    // The cast must succeed for this check to mean anything: a null statement would return null
    // without throwing.
    EXPECT_THROW(InformixTransformQueryLimits(dynamic_cast<TSQLSubSelectStatement *>(other.get()),
                                              QStringLiteral("1"), QString()),
                 Exception);
}
