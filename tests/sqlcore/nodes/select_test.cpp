// SELECT statements: union chains, clauses, row limits and select-item aliases.
#include "fixtures/tree_dump.h"
#include "nodes_fixture.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlRowLimits.h"

namespace {

class SelectTest : public NodesTest
{
protected:
    std::unique_ptr<TSQLSelectStatement> Statement() { return std::make_unique<TSQLSelectStatement>(C); }
    // The operator and All sit on the member itself and describe how it joins the one before it.
    // They can be passed for a first member too, but are not written there.
    std::unique_ptr<TSQLSubQuerySelectExpression> Member(const QString &Column, const QString &TableName,
                                                         const QString &Operator = "Union", bool All = false)
    {
        auto B = Block({Column}, TableName);
        B->UnionOperator = Operator;
        B->All = All;
        return B;
    }
};

TEST_F(SelectTest, OneMemberWritesOnlyItsBlock)
{
    auto S = Statement();
    // "Except" and All are set on purpose. With no member before this one there is nothing to
    // join, so neither may show up in the text.
    S->Add(Member("a", "t", "Except", true));
    EXPECT_EQ(Text(S.get()), "Select a\r\nFrom t");
    EXPECT_EQ(Fast(S.get()), "Select a From t");
}

TEST_F(SelectTest, UnionChainWithOperatorsOnTheirOwnLines)
{
    auto S = Statement();
    S->Add(Member("a", "t1"));
    // All goes with the operator in front of its own member, so "Union All" stands between t1 and
    // t2, and the Except before t3 stays plain.
    S->Add(Member("b", "t2", "Union", true));
    S->Add(Member("c", "t3", "Except"));
    EXPECT_EQ(Text(S.get()),
              "Select a\r\nFrom t1\r\nUnion All\r\nSelect b\r\nFrom t2\r\nExcept\r\nSelect c\r\nFrom t3");
    EXPECT_EQ(Fast(S.get()), "Select a From t1 Union All Select b From t2 Except Select c From t3");

    // With main parts no longer on new lines, the union operators stay on the line as well, each
    // with a space on both sides. The keyword format changes the case of keywords and leaves a and
    // t1 as they are.
    TSQLBuilder OneLine;
    OneLine.MainQueryFormat()->SetMainPartsFromNewLine(false);
    OneLine.SetKeywordFormat(akfUpperCase);
    EXPECT_EQ(S->GetSQL(&OneLine), "SELECT a FROM t1 UNION ALL SELECT b FROM t2 EXCEPT SELECT c FROM t3");
}

TEST_F(SelectTest, NestedGroupIsBracketed)
{
    // A group is a member like any other: its own Intersect is written before the opening bracket.
    // Inside, the count starts again, so b, the group's first member, does not write the "Union"
    // it got by default, while c writes "Union All".
    auto S = Statement();
    S->Add(Member("a", "t1"));
    auto Group = std::make_unique<TSQLSubQueryExpressions>(C);
    Group->UnionOperator = "Intersect";
    Group->Add(Member("b", "t2"));
    Group->Add(Member("c", "t3", "Union", true));
    S->Add(std::move(Group));
    EXPECT_EQ(Fast(S.get()), "Select a From t1 Intersect (Select b From t2 Union All Select c From t3)");
    EXPECT_EQ(
        Text(S.get()),
        "Select a\r\nFrom t1\r\nIntersect\r\n(Select b\r\nFrom t2\r\nUnion All\r\nSelect c\r\nFrom t3)");
    // The first member is a select block and not a group, so it is returned itself and the group
    // after it is not looked into.
    EXPECT_EQ(S->GetFirstSelectExpression(), S->GetItem(0));
}

TEST_F(SelectTest, FirstSelectExpressionLooksIntoGroups)
{
    // The empty group comes first and holds no block, so the search has to go on to the next
    // member instead of giving up. It then goes down into the second group and returns the block
    // inside it, not the group.
    auto S = Statement();
    auto Empty = std::make_unique<TSQLSubQueryExpressions>(C);
    auto Group = std::make_unique<TSQLSubQueryExpressions>(C);
    auto Inner = Member("b", "t2");
    // The pointer is taken before the moves. Ownership goes to the group and then to the
    // statement, but the block stays at the same address, so the comparison below holds.
    TSQLSubQuerySelectExpression *Expected = Inner.get();
    Group->Add(std::move(Inner));
    S->Add(std::move(Empty));
    S->Add(std::move(Group));
    EXPECT_EQ(S->GetFirstSelectExpression(), Expected);
    // With no members at all the answer is null, which a caller has to expect.
    EXPECT_EQ(std::make_unique<TSQLSelectStatement>(C)->GetFirstSelectExpression(), nullptr);
}

TEST_F(SelectTest, BlockWithoutFromWritesSelectAndItems)
{
    // An empty table name gives a block without a From part. Nothing may follow the last item
    // then, neither a line break nor a space.
    auto B = Block({"a", "b"}, "");
    EXPECT_EQ(Text(B.get()), "Select a,\r\n  b");
    EXPECT_EQ(Fast(B.get()), "Select a, b");
}

TEST_F(SelectTest, AllClausesInOrder)
{
    // Each clause has its own slot in the block, and the writer, not the caller, decides the order
    // of the text. A clause left null is skipped, as the shorter blocks in the other tests show.
    auto B = Block({"a", "b"}, "t");
    B->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
    B->Where.reset(Eq("a", "1"));
    B->GroupBy.reset(std::make_unique<TSQLGroupByList>(C));
    B->GroupBy->Add(Col("a"));
    B->GroupBy->Add(Col("b"));
    B->Having.reset(Cmp(Col("b"), ">", Num("2")));
    B->OrderBy.reset(std::make_unique<TSQLOrderByClause>(C));
    auto Item = std::make_unique<TSQLOrderByItem>(C);
    Item->Expression.reset(Col("a"));
    Item->Descending = true;
    // The value 2 is written as "Nulls Last", after Desc.
    Item->NullsOrder = 2;
    B->OrderBy->Add(std::move(Item));
    auto Fetch = std::make_unique<TSQLFetchFirstClause>(C);
    Fetch->Count.reset(Num("5"));
    B->FetchFirst.reset(std::move(Fetch));
    EXPECT_EQ(Text(B.get()), "Select Distinct a,\r\n  b\r\nFrom t\r\nWhere a = 1\r\nGroup By a,\r\n  b\r\n"
                             "Having b > 2\r\nOrder By a Desc Nulls Last\r\nFetch First 5 Rows Only");
    EXPECT_EQ(Fast(B.get()), "Select Distinct a, b From t Where a = 1 Group By a, b Having b > 2 "
                             "Order By a Desc Nulls Last Fetch First 5 Rows Only");

    // This checks the other layout: each part keyword stands alone on its line with its content
    // indented below. The line break moves from after the comma to before it, so the second item
    // reads ", b" on its own line.
    TSQLBuilder Keywords;
    Keywords.MainQueryFormat()->SetNewLineAfterPartKeywords(true);
    Keywords.MainQueryFormat()->SelectListFormat()->SetNewLineBeforeComma(true);
    // The break after an item has to be turned off along with turning on the one before the comma,
    // because the two settings are separate.
    Keywords.MainQueryFormat()->SelectListFormat()->SetNewLineAfterItem(false);
    auto Plain = Block({"a", "b"}, "t");
    EXPECT_EQ(Plain->GetSQL(&Keywords), "Select\r\n  a\r\n  , b\r\nFrom\r\n  t");
}

TEST_F(SelectTest, GroupByForms)
{
    // Grouping picks the wrapper around the list: left unset it gives the bare items, 1 gives Cube
    // and 2 gives Rollup. With AllColumns a star is written in place of the items, although a and
    // b are still in the list.
    auto G = std::make_unique<TSQLGroupByList>(C);
    G->Add(Col("a"));
    G->Add(Col("b"));
    EXPECT_EQ(Fast(G.get()), "a, b");
    G->Grouping = 1;
    EXPECT_EQ(Fast(G.get()), "Cube(a, b)");
    G->Grouping = 2;
    G->AllColumns = true;
    EXPECT_EQ(Fast(G.get()), "Rollup(*)");
}

TEST_F(SelectTest, StatementLevelClausesFollowTheUnionChain)
{
    // Order, offset and fetch belong to the statement here and not to its last member, so they
    // come once, after t2, and apply to the whole chain.
    auto S = Statement();
    S->Add(Member("a", "t1"));
    S->Add(Member("a", "t2"));
    S->OrderBy.reset(std::make_unique<TSQLOrderByClause>(C));
    auto Item = std::make_unique<TSQLOrderByItem>(C);
    Item->Expression.reset(Num("1"));
    S->OrderBy->Add(std::move(Item));
    auto Offset = std::make_unique<TSQLResultOffsetClause>(C);
    Offset->Expression.reset(Num("10"));
    S->ResultOffset.reset(std::move(Offset));
    // No Count is set, so no number is written and the noun is singular: "Fetch First Row Only",
    // against "Fetch First 5 Rows Only" with a count of 5.
    S->FetchFirst.reset(std::make_unique<TSQLFetchFirstClause>(C));
    EXPECT_EQ(Fast(S.get()),
              "Select a From t1 Union Select a From t2 Order By 1 Offset 10 Rows Fetch First Row Only");
}

TEST_F(SelectTest, WithClause)
{
    // Two items are needed to see the separator: the clause writes With Recursive once and puts a
    // comma between r and s. The main block is added after the clause is set, yet the clause is
    // written first.
    auto S = Statement();
    auto With = std::make_unique<TSQLWithClause>(C);
    With->Modifier.reset(TastToken::CreateWithText<TastTokenKeyword>(C, "Recursive"));
    for (const char *Name : {"r", "s"}) {
        auto Item = std::make_unique<TSQLWithClauseItem>(C);
        Item->Name.reset(TastTokenIdentifier::CreateWithName(C, Name, false));
        auto Columns = std::make_unique<TastIdentifiersList>(C);
        Columns->Add(TastTokenIdentifier::CreateWithName(C, "n", false));
        Columns->Add(TastTokenIdentifier::CreateWithName(C, "m", false));
        Item->ColumnList.reset(std::move(Columns));
        Item->Statement.reset(std::make_unique<TSQLSubSelectStatement>(C));
        Item->Statement->Add(Block({"n", "m"}, "t"));
        With->Add(std::move(Item));
    }
    S->With.reset(std::move(With));
    S->Add(Block({"n"}, "r"));
    EXPECT_EQ(Fast(S.get()),
              "With Recursive r(n, m) As (Select n, m From t), s(n, m) As (Select n, m From t) "
              "Select n From r");
    // A CTE's statement is indented under the WITH clause and inside its brackets.
    EXPECT_EQ(Text(S.get()), "With Recursive r(n, m) As (Select n,\r\n      m\r\n    From t),\r\n"
                             "  s(n, m) As (Select n,\r\n      m\r\n    From t)\r\nSelect n\r\nFrom r");
}

TEST_F(SelectTest, RowLimits)
{
    // A form writes only what it has words for. Percent has a Start of 5 and First asks for ties,
    // but their expected texts, "Top 10 Percent" and "First 10 Skip 5", leave these out without an
    // error.
    auto Top = std::make_unique<TSQLSubQueryTopRows>(C);
    Top->Count.reset(Num("10"));
    Top->Start.reset(Num("5"));
    Top->WithTiesNode.reset(std::make_unique<TSQLSubQueryTopWithTies>(C));
    auto Percent = std::make_unique<TSQLSubQueryTopPercent>(C);
    Percent->Count.reset(Num("10"));
    Percent->Start.reset(Num("5"));
    auto First = std::make_unique<TSQLSubQueryFirstSkipClause>(C);
    First->First.reset(Num("10"));
    First->Skip.reset(Num("5"));
    First->WithTiesNode.reset(std::make_unique<TSQLSubQueryTopWithTies>(C));
    auto Rows = std::make_unique<TSQLSubQueryRowsClause>(C);
    Rows->First.reset(Num("1"));
    Rows->Second.reset(Num("10"));
    // The clone is taken before Percent and WithTies are set and owns its nodes, so Rows keeps its
    // plain form. Percent also changes the word between the numbers: "Rows 1 To 10" becomes "Rows
    // 1 By 10 Percent".
    auto RowsPercent = astClone(*Rows, C);
    RowsPercent->Percent = true;
    RowsPercent->WithTies = true;
    auto Limit = std::make_unique<TSQLLimit>(C);
    Limit->Count = 5;
    // The same offset of 10 and count of 5 are written in two orders: this class puts the offset
    // first, as "Limit 10, 5", while the next one writes "Limit 5 Offset 10".
    auto OffsetLimit = std::make_unique<TSQLOffsetLimit>(C);
    OffsetLimit->Offset = 10;
    OffsetLimit->Count = 5;
    auto LimitOffset = std::make_unique<TSQLLimitOffset>(C);
    LimitOffset->Offset = 10;
    LimitOffset->Count = 5;
    auto Offset = std::make_unique<TSQLOffset>(C);
    // A negative offset is written as it stands and not rejected.
    Offset->Offset = -3;
    auto Fetch = std::make_unique<TSQLFetchFirstClause>(C);
    Fetch->Count.reset(Num("5"));
    Fetch->Percent = true;
    Fetch->WithTies = true;

    struct Case
    {
        // The table only borrows the nodes. The unique pointers above own them and live until the
        // test ends.
        TastNode *Node;
        const char *Expected;
    };
    const Case Cases[] = {
        {Top.get(), "Top 10 Start At 5 With Ties"},
        {Percent.get(), "Top 10 Percent"},
        {First.get(), "First 10 Skip 5"},
        {Rows.get(), "Rows 1 To 10"},
        {RowsPercent.get(), "Rows 1 By 10 Percent With Ties"},
        {Limit.get(), "Limit 5"},
        {OffsetLimit.get(), "Limit 10, 5"},
        {LimitOffset.get(), "Limit 5 Offset 10"},
        {Offset.get(), "Offset -3"},
        {Fetch.get(), "Fetch First 5 Percent Rows With Ties"},
    };
    for (const Case &K : Cases) {
        EXPECT_EQ(Text(K.Node), K.Expected);
        // LIMIT and OFFSET ask for a new line before themselves: a space in a one-line text, but none
        // before the first text.
        EXPECT_EQ(Fast(K.Node), K.Expected);
    }
}

TEST_F(SelectTest, LimitAsTrailingClauseStartsItsOwnLine)
{
    // Here the limit follows other text, so the line break it asks for does appear; in the
    // one-line text it turns into a single space.
    auto B = Block({"a"}, "t");
    auto Limit = std::make_unique<TSQLLimitOffset>(C);
    Limit->Count = 5;
    Limit->Offset = 10;
    B->TrailingClause.reset(std::move(Limit));
    EXPECT_EQ(Text(B.get()), "Select a\r\nFrom t\r\nLimit 5 Offset 10");
    EXPECT_EQ(Fast(B.get()), "Select a From t Limit 5 Offset 10");
}

TEST_F(SelectTest, ExpressionAliasAsKeywordModes)
{
    // The builder's mode is weighed against AsWritten, which records whether the alias had the
    // keyword. skDontCare follows the record, skSkipIfPossible drops As even where it was written,
    // and skPrintAlways adds it even where it was not.
    struct Case
    {
        TvqSkipKeywordMode Mode;
        bool Written;
        const char *Expected;
    };
    const Case Cases[] = {
        {skDontCare, false, "a + 1 x"},
        {skDontCare, true, "a + 1 As x"},
        {skSkipIfPossible, true, "a + 1 x"},
        {skPrintAlways, false, "a + 1 As x"},
    };
    for (const Case &K : Cases) {
        auto Item = std::make_unique<TSQLSelectItemExpression>(C);
        Item->Expression.reset(Cmp(Col("a"), "+", Num("1")));
        auto Alias = std::make_unique<TSQLAliasExpressionAlias>(C);
        Alias->AsWritten = K.Written;
        Alias->Name.reset(TastTokenIdentifier::CreateWithName(C, "x", false));
        Item->Alias.reset(std::move(Alias));
        TSQLBuilderFast Builder;
        Builder.SetAsKeywordInExpressionAlias(K.Mode);
        EXPECT_EQ(Item->GetSQL(&Builder), K.Expected);
    }

    // This alias kind turns the order round: the item lets the name come first, as "x = a", so the
    // alias cannot simply be appended after the expression.
    auto Equals = std::make_unique<TSQLSelectItemExpression>(C);
    Equals->Expression.reset(Col("a"));
    Equals->Alias.reset(std::make_unique<TSQLAliasEqualsExpression>(C));
    Equals->Alias->Name.reset(TastTokenIdentifier::CreateWithName(C, "x", false));
    EXPECT_EQ(Fast(Equals.get()), "x = a");
}

TEST_F(SelectTest, CloneCopiesTheWholeStatement)
{
    auto S = Statement();
    S->Add(Member("a", "t1"));
    S->Add(Member("b", "t2", "Except", true));
    // The copy is made in a second context, declared before it so that the context outlives the
    // nodes that point to it.
    TestContext Other;
    auto Copy = astClone(*S, &Other);
    EXPECT_EQ(Fast(Copy.get()), Fast(S.get()));
    EXPECT_EQ(DumpTree(Copy.get()), DumpTree(S.get()));
    TastNodeList All;
    // Equal text would not reveal a node that still points to the source's context, so the whole
    // copied tree is walked and each node's context is compared.
    Copy->GetAllChildren(All);
    for (TastNodeBase *Node : All)
        EXPECT_EQ(Node->Context(), &Other) << Node->ClassType().ClassName();
}

// A proxy with two ways to get its statement: it copies the one it was given, or, built from a
// context alone, makes up "Select *". The tests below use both.
class TestProxy : public TSQLSubSelectStatementProxy
{
    AST_CLASS(TestProxy, TSQLSubSelectStatementProxy)
public:
    using TSQLSubSelectStatementProxy::TSQLSubSelectStatementProxy;
    // Keeps the statement it replaces (a query model would keep it in its sub-query).
    TestProxy(TastContextBase *Context, TastSubSelectLoader *Loader, TastNodeBase *Parent,
              std::unique_ptr<TastNodeBase> Statement)
        : TSQLSubSelectStatementProxy(Context, Loader, Parent, nullptr),
          Held(static_cast<TSQLSubSelectStatement *>(Statement.release()))
    {
    }
    // The caller gets a new statement on each call, built in the context it passes in. Held itself
    // is never handed out, so changing the result cannot change the proxy.
    std::unique_ptr<TSQLSubSelectStatement> GetStatement(TastContextBase *Context) const override
    {
        if (Held)
            return astClone(*Held, Context);
        auto S = std::make_unique<TSQLSubSelectStatement>(Context);
        auto B = std::make_unique<TSQLSubQuerySelectExpression>(Context);
        B->SelectItems.reset(std::make_unique<TSQLSelectItems>(Context));
        B->SelectItems->Add(std::make_unique<TSQLSelectItemAllColumns>(Context));
        S->Add(std::move(B));
        return S;
    }
    // Owned by the proxy and null when an inherited constructor was used. The cast in the
    // constructor is unchecked, so the node passed in must really be a TSQLSubSelectStatement.
    std::unique_ptr<TSQLSubSelectStatement> Held;
};
AST_DEFINE_CLASS_WITH_FACTORY(TestProxy, nullptr)

TEST_F(SelectTest, ProxyWritesItsStatementAndClonesToAPlainOne)
{
    // Writing goes through the proxy to the statement it supplies. Cloning does the same, so the
    // copy holds an ordinary statement that no longer depends on the proxy.
    auto Select = std::make_unique<TSQLExpressionSelect>(C);
    Select->Statement.reset(std::make_unique<TestProxy>(C));
    EXPECT_EQ(Fast(Select.get()), "(Select *)");
    auto Copy = astClone(*Select, C);
    ASSERT_NE(Copy->Statement.get(), nullptr);
    EXPECT_EQ(Copy->Statement->ClassType().ClassName(), std::string("TSQLSubSelectStatement"));
    EXPECT_EQ(Fast(Copy.get()), "(Select *)");
    // A proxy has no content of its own to edit, so both assigning to it and adding a member must
    // throw instead of being quietly ignored.
    TestProxy Proxy(C);
    EXPECT_THROW(Proxy.Assign(Copy->Statement.get()), Exception);
    EXPECT_THROW(Proxy.Add(std::make_unique<TSQLSubQuerySelectExpression>(C)), Exception);
}

TEST_F(SelectTest, SubSelectsAreReplacedByProxiesThatWriteTheSameText)
{
    auto B = Block({"a"}, "t");
    auto In = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSubQuery>(C, Col("a"));
    In->Statement.reset(std::make_unique<TSQLSubSelectStatement>(C));
    In->Statement->Add(Block({"b"}, "u"));
    B->Where.reset(std::move(In));
    // The text has to be taken now, because the replacement below hands the original sub-select
    // over to the proxy.
    const QString Before = Fast(B.get());
    B->ReplaceSubSelectsDeep(nullptr, TSQLSubSelectStatementProxy::ProxyClassOf<TestProxy>());
    // Only the statement inside the IN expression is swapped. The expression node stays in Where,
    // which is why this cast still fits.
    auto *Replaced = static_cast<TSQLExpressionInSubQuery *>(B->Where.get());
    EXPECT_NE(dynamic_cast<TestProxy *>(Replaced->Statement.get()), nullptr);
    EXPECT_EQ(Fast(B.get()), Before);
    EXPECT_EQ(Before, "Select a From t Where a In (Select b From u)");
}

} // namespace

namespace {
// A node class with no class record of its own: its record is its base's.
class PlainColumn : public TSQLExpressionColumn
{
public:
    using TSQLExpressionColumn::TSQLExpressionColumn;
};

// NodeCast<T> on each node against dynamic_cast's answer.
template <class T> void ExpectCastsAgree(const std::vector<TastNode *> &Nodes, const char *Target)
{
    // Null is one of the nodes, so the failure message checks for it before asking for a class
    // name.
    for (TastNode *Node : Nodes)
        EXPECT_EQ(NodeCast<T>(Node), dynamic_cast<T *>(Node))
            << Target << " from " << (Node ? Node->ClassType().ClassName() : "null");
}
} // namespace

// The writers' casts read the class record: each answers as dynamic_cast does, for nodes of the class,
// of subclasses, of ancestors, of unrelated classes, of a subclass without a record and for null.
TEST_F(NodesTest, NodeCastAnswersAsDynamicCast)
{
    // PlainColumn is used as a node but not as a target: sharing its base's record, it could not
    // be told from an ordinary column by a cast that reads records.
    std::vector<std::unique_ptr<TastNode>> owned;
    owned.push_back(std::make_unique<TSQLExpressionColumn>(C));
    owned.push_back(std::make_unique<PlainColumn>(C));
    owned.push_back(std::make_unique<TSQLExpressionConstant>(C));
    owned.push_back(std::make_unique<TSQLSubQuerySelectExpression>(C));
    owned.push_back(std::make_unique<TSQLSubQueryExpressions>(C));
    owned.push_back(std::make_unique<TSQLAliasEqualsExpression>(C));
    owned.push_back(std::make_unique<TSQLAliasExpressionAlias>(C));
    owned.push_back(std::make_unique<TSQLSelectItemExpression>(C));
    std::vector<TastNode *> nodes{nullptr};
    for (const auto &n : owned)
        nodes.push_back(n.get());
    // The targets run from the common base, which accepts each node but null, down to leaf
    // classes. For TSQLExpressionColumn, for example, the first two nodes must pass and the
    // constant must be refused.
    ExpectCastsAgree<TastNode>(nodes, "TastNode");
    ExpectCastsAgree<TSQLExpressionItem>(nodes, "TSQLExpressionItem");
    ExpectCastsAgree<TSQLExpressionColumn>(nodes, "TSQLExpressionColumn");
    ExpectCastsAgree<TSQLExpressionConstant>(nodes, "TSQLExpressionConstant");
    ExpectCastsAgree<TSQLSubQueryExpression>(nodes, "TSQLSubQueryExpression");
    ExpectCastsAgree<TSQLSubQueryExpressions>(nodes, "TSQLSubQueryExpressions");
    ExpectCastsAgree<TSQLSubQuerySelectExpression>(nodes, "TSQLSubQuerySelectExpression");
    ExpectCastsAgree<TSQLAliasExpression>(nodes, "TSQLAliasExpression");
    ExpectCastsAgree<TSQLAliasEqualsExpression>(nodes, "TSQLAliasEqualsExpression");
    ExpectCastsAgree<TSQLSelectItem>(nodes, "TSQLSelectItem");
}
