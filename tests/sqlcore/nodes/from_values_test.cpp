// FROM clauses, join keywords, values, functions and casts, bound names and their copies.
#include "fixtures/tree_dump.h"
#include "nodes_fixture.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlExpansionGuard.h"
#include "sqlcore/nodes/sqlFunctions.h"

namespace {

// The helpers build trees by hand, without a parser. Most tests then compare the written text:
// Fast is expected to give one line, Text a layout that may break lines with \r\n.
class FromValuesTest : public NodesTest
{
protected:
    // a, b Left Join c On a.x = c.x
    std::unique_ptr<TSQLFromClause> ThreeSources()
    {
        auto From = std::make_unique<TSQLFromClause>(C);
        From->Add(Table("a"));
        From->Add(Table("b"));
        // The join kind and condition are stored on the right-hand source, not on the clause. A
        // source without a join kind, such as b, is separated by a comma instead.
        auto Joined = Table("c");
        Joined->JoinKind.reset(std::make_unique<TSQLJoinKindLeft>(C));
        Joined->JoinCondition.reset(Cmp(Col("a.x"), "=", Col("c.x")));
        From->Add(std::move(Joined));
        return From;
    }
    // Takes the vector by value and moves each item into the list, which then owns it. Callers
    // fill the vector with push_back because an initializer list can't hand over unique pointers.
    std::unique_ptr<TSQLExpressionsList> Args(std::vector<std::unique_ptr<TSQLExpressionItem>> Items)
    {
        auto L = std::make_unique<TSQLExpressionsList>(C);
        for (auto &Item : Items)
            L->Add(std::move(Item));
        return L;
    }
    // Splits at each dot and appends the parts in written order, so "db.sch.agg" makes three
    // AppendName calls.
    std::unique_ptr<TSQLQualifiedName> Name(const QString &Dotted)
    {
        auto N = std::make_unique<TSQLQualifiedName>(C);
        for (const QString &Part : Dotted.split('.'))
            N->AppendName(Part, false);
        return N;
    }
};

// One tree is written with several settings. Writing must leave the tree unchanged, or the later
// expectations would fail.
TEST_F(FromValuesTest, JoinGroupLayout)
{
    auto From = ThreeSources();
    TSQLBuilder OneLine;
    // Without the break after each source, the full builder gives the same single line as the fast
    // one.
    OneLine.MainQueryFormat()->FromClauseFormat()->SetNewLineAfterDatasource(false);
    EXPECT_EQ(From->GetSQL(&OneLine), "a, b Left Join c On a.x = c.x");
    EXPECT_EQ(Text(From.get()), "a,\r\nb\r\nLeft Join c On a.x = c.x");
    EXPECT_EQ(Fast(From.get()), "a, b Left Join c On a.x = c.x");

    TSQLBuilder Comma;
    // The comma now starts the line of the source it introduces. The other two settings put the
    // joined source on its own line, and the condition on a further one, indented by two spaces.
    Comma.MainQueryFormat()->FromClauseFormat()->SetNewLineBeforeComma(true);
    Comma.MainQueryFormat()->FromClauseFormat()->SetNewLineAfterJoin(true);
    Comma.MainQueryFormat()->FromClauseFormat()->SetNewLineBeforeJoinExpression(true);
    EXPECT_EQ(From->GetSQL(&Comma), "a\r\n, b\r\nLeft Join\r\nc\r\n  On a.x = c.x");
}

TEST_F(FromValuesTest, FromClauseInsideASelectIsIndented)
{
    auto B = Block({"*"}, "");
    B->From.reset(ThreeSources());
    // Inside a select, the sources after the first are indented by two spaces. The same clause
    // written alone, as in JoinGroupLayout, starts them at the margin.
    EXPECT_EQ(Text(B.get()), "Select *\r\nFrom a,\r\n  b\r\n  Left Join c On a.x = c.x");
}

TEST_F(FromValuesTest, NestedGroupsAndDerivedTables)
{
    auto From = std::make_unique<TSQLFromClause>(C);
    From->Add(Table("a", "x"));
    // A group is itself a source: it takes a join kind and a condition like a table, and its
    // members are written in parentheses. The Cross Join belongs to c inside the group, the Inner
    // Join to the group as a whole.
    auto Group = std::make_unique<TSQLFromGroup>(C);
    Group->Add(Table("b"));
    auto Inner = Table("c");
    Inner->JoinKind.reset(std::make_unique<TSQLJoinKindCross>(C));
    Group->Add(std::move(Inner));
    Group->JoinKind.reset(std::make_unique<TSQLJoinKindInner>(C));
    Group->JoinCondition.reset(And(Cmp(Col("x.id"), "=", Col("b.id")), Cmp(Col("x.k"), "=", Col("c.k"))));
    From->Add(std::move(Group));
    auto Derived = std::make_unique<TSQLFromQuery>(C);
    Derived->Statement.reset(std::make_unique<TSQLSubSelectStatement>(C));
    Derived->Statement->Add(Block({"id"}, "d"));
    Derived->JoinKind.reset(std::make_unique<TSQLJoinKindFull>(C));
    Derived->JoinCondition.reset(Cmp(Col("q.id"), "=", Col("x.id")));
    auto Alias = std::make_unique<TSQLAliasObjectAlias>(C);
    Alias->Name.reset(TastTokenIdentifier::CreateWithName(C, "q", false));
    // This flag brings out the As before q; the alias x of table a leaves it unset and is written
    // without the keyword.
    Alias->AsWritten = true;
    Derived->Alias.reset(std::move(Alias));
    From->Add(std::move(Derived));
    EXPECT_EQ(Fast(From.get()), "a x Inner Join (b Cross Join c) On x.id = b.id And x.k = c.k "
                                "Full Join (Select id From d) As q On q.id = x.id");

    // The option is read while writing, so the tree needs no rebuilding. Brackets appear around
    // the And condition, while the single comparison q.id = x.id stays bare.
    Ctx.BracketsInComplexJoins = true;
    EXPECT_EQ(Fast(From.get()), "a x Inner Join (b Cross Join c) On (x.id = b.id And x.k = c.k) "
                                "Full Join (Select id From d) As q On q.id = x.id");
}

TEST_F(FromValuesTest, JoinAndAliasKeywordModes)
{
    struct Case
    {
        std::function<void(TSQLBuilder &)> Set;
        // Goes into OuterWritten or InnerWritten, depending on the join kind: whether the optional
        // keyword stood in the source text.
        bool Written;
        bool Outer; // a Left join, else an inner join
        const char *Expected;
    };
    // With no mode set, a left join follows the flag: Outer appears when it was written. An
    // explicit mode overrides the flag in both directions, as the last two rows show.
    const Case Cases[] = {
        {[](TSQLBuilder &) {}, true, false, "Inner Join"},
        {[](TSQLBuilder &) {}, false, false, "Inner Join"}, // the base dialect requires INNER
        {[](TSQLBuilder &) {}, false, true, "Left Join"},
        {[](TSQLBuilder &) {}, true, true, "Left Outer Join"},
        {[](TSQLBuilder &B) { B.SetOuterKeywordInLinks(skSkipIfPossible); }, true, true, "Left Join"},
        {[](TSQLBuilder &B) { B.SetOuterKeywordInLinks(skPrintAlways); }, false, true, "Left Outer Join"},
    };
    for (const Case &K : Cases) {
        // A new builder for each case keeps a keyword mode set by one row from reaching the next.
        TSQLBuilderFast Builder;
        K.Set(Builder);
        if (K.Outer) {
            TSQLJoinKindLeft Join(C);
            Join.OuterWritten = K.Written;
            EXPECT_EQ(Join.GetSQL(&Builder), K.Expected);
        } else {
            TSQLJoinKindInner Join(C);
            Join.InnerWritten = K.Written;
            EXPECT_EQ(Join.GetSQL(&Builder), K.Expected);
        }
    }

    // Covers the three inputs that decide on As before a table alias: the builder's mode, the flag
    // on the alias and the dialect's requirement.
    struct AliasCase
    {
        TvqSkipKeywordMode Mode;
        bool Written;
        bool Required;
        const char *Expected;
    };
    // skDontCare follows the flag, so the first two rows differ by As alone. The dialect's
    // requirement outranks skipping: skSkipIfPossible with Required set still gives "t As e",
    // although As was not written.
    const AliasCase AliasCases[] = {
        {skDontCare, false, false, "t e"},       {skDontCare, true, false, "t As e"},
        {skSkipIfPossible, true, false, "t e"},  {skSkipIfPossible, false, true, "t As e"},
        {skPrintAlways, false, false, "t As e"},
    };
    for (const AliasCase &K : AliasCases) {
        // The context outlives each pass, so the value is set for every row and put back to false
        // after the loop.
        Ctx.AsRequiredInObjectAlias = K.Required;
        auto Source = Table("t", "e");
        Source->Alias->AsWritten = K.Written;
        TSQLBuilderFast Builder;
        Builder.SetAsKeywordInObjectAlias(K.Mode);
        EXPECT_EQ(Source->GetSQL(&Builder), K.Expected);
    }
    Ctx.AsRequiredInObjectAlias = false;
}

TEST_F(FromValuesTest, InnerKeywordInLinksWhereTheDialectDoesNotRequireIt)
{
    // The base test context requires Inner, which would hide the effect of the modes. This local
    // one lifts the requirement.
    struct NoInner : TestContext
    {
        bool InnerKeywordRequired() const override { return false; }
    } Dialect;
    struct Case
    {
        TvqSkipKeywordMode Mode;
        bool Written;
        const char *Expected;
    };
    // Skipping drops a written Inner and printing always adds an unwritten one. skDontCare keeps
    // what the flag says, so its two rows differ.
    const Case Cases[] = {{skSkipIfPossible, true, "Join"},
                          {skPrintAlways, false, "Inner Join"},
                          {skDontCare, false, "Join"},
                          {skDontCare, true, "Inner Join"}};
    for (const Case &K : Cases) {
        // The join is created with the local dialect rather than C, because the node's own context
        // answers whether Inner is required.
        TSQLJoinKindInner Join(&Dialect);
        Join.InnerWritten = K.Written;
        TSQLBuilderFast Builder;
        Builder.SetInnerKeywordInLinks(K.Mode);
        EXPECT_EQ(Join.GetSQL(&Builder), K.Expected);
    }
}

TEST_F(FromValuesTest, TableFunctionArguments)
{
    auto Function = std::make_unique<TSQLFromFunction>(C);
    auto N = std::make_unique<TSQLDatabaseObject>(C);
    N->AppendName("f", false);
    Function->Name.reset(std::move(N));
    // Arguments is still unset here, yet the parentheses are written because the context asks for
    // them.
    EXPECT_EQ(Fast(Function.get()), "f()");
    // Affects just a call without arguments: once Arguments is filled below, the parentheses
    // return although the option stays off.
    Ctx.NeedParentheses = false;
    EXPECT_EQ(Fast(Function.get()), "f");
    std::vector<std::unique_ptr<TSQLExpressionItem>> A;
    A.push_back(Num("1"));
    A.push_back(Col("x"));
    Function->Arguments.reset(Args(std::move(A)));
    EXPECT_EQ(Fast(Function.get()), "f(1, x)");
    TSQLBuilderFast Builder;
    // The source has no alias at this point, and the call is expected to report false rather than
    // write a reference for it.
    EXPECT_FALSE(Function->BuildReferenceSQL(&Builder, Builder.MainQueryFormat()));
}

TEST_F(FromValuesTest, BoundColumnsAreWrittenThroughTheirSource)
{
    auto Aliased = Table("emp", "e");
    auto Column = Col("name");
    // The column holds just "name"; the prefix "e." comes from the alias of the source it is bound
    // to.
    Column->Column->SetSource(Aliased.get());
    EXPECT_EQ(Fast(Column.get()), "e.name");
    // Unbinding clears the source pointer but must not change the text, so the prefix that came
    // from the source has to be kept in the column itself.
    Column->Column->UnbindAll(true);
    EXPECT_EQ(Column->Column->Source(), nullptr);
    EXPECT_EQ(Fast(Column.get()), "e.name");

    // An unaliased source with a DB link: object name, ".", column, then the link.
    auto Linked = Table("db.t");
    // The link belongs to the object name, but in a column reference it has to follow the column:
    // db.t, then .c, then @link.
    Linked->ObjectName->DBLink.reset(std::make_unique<TSQLQualifiedName>(C));
    Linked->ObjectName->DBLink->AppendName("link", false);
    auto Remote = Col("c");
    Remote->Column->SetSource(Linked.get());
    EXPECT_EQ(Fast(Remote.get()), "db.t.c@link");
    // The mark goes after the link, at the very end of the reference.
    Remote->Column->OuterJoinMark = true;
    EXPECT_EQ(Fast(Remote.get()), "db.t.c@link(+)");
    // The prefix, the link and the mark must all survive the loss of the source.
    Remote->Column->Unbind();
    EXPECT_EQ(Fast(Remote.get()), "db.t.c@link(+)");

    auto AllOfTable = std::make_unique<TSQLSelectItemAllTableColumns>(C);
    AllOfTable->ObjectName.reset(std::make_unique<TSQLDatabaseObject>(C));
    // The object name gets no text of its own, so the "e" in "e.*" can come only from the bound
    // source.
    AllOfTable->ObjectName->SetSource(Aliased.get());
    EXPECT_EQ(Fast(AllOfTable.get()), "e.*");
}

// A copy shares the original's binding; once the source is freed with its tree, the copy must not
// follow the freed pointer.
TEST_F(FromValuesTest, ACopyOfABoundColumnOutlivesTheSourcesTree)
{
    // Declared outside the inner scope so that it is still alive after the block and its sources
    // are destroyed.
    std::unique_ptr<TSQLExpressionColumn> Copy;
    {
        auto B = Block({"*"}, "");
        B->From.reset(std::make_unique<TSQLFromClause>(C));
        B->From->Add(Table("emp", "e"));
        auto Column = Col("name");
        Column->Column->SetSource(B->From->GetItem(0));
        // Only the column is cloned. Its source is not part of the cloned subtree, so the copy has
        // no counterpart to bind to and still points at the original source.
        Copy = astClone(*Column, C);
        EXPECT_EQ(Fast(Copy.get()), "e.name");
        EXPECT_EQ(Copy->Column->Source(), B->From->GetItem(0));
    }
    // The block is gone by now, and its source with it. The copy's binding must read as null
    // rather than as the old address.
    EXPECT_EQ(Copy->Column->Source(), nullptr);
    // The prefix is lost here, unlike after Unbind: the source vanished without its alias being
    // stored in the copy first.
    EXPECT_EQ(Fast(Copy.get()), "name");
    // Collecting references must also skip the vanished source, not just Source().
    TastSourceList Refs;
    Copy->CollectSourceReferences(Refs);
    EXPECT_TRUE(Refs.isEmpty());
}

TEST_F(FromValuesTest, ACopiedStatementIsBoundToItsOwnSources)
{
    std::unique_ptr<TSQLSubQuerySelectExpression> Copy;
    {
        auto B = Block({"*"}, "");
        B->From.reset(std::make_unique<TSQLFromClause>(C));
        B->From->Add(Table("emp", "e"));
        TSQLFromSource *Source = B->From->GetItem(0);
        // The object name inside the source is bound to that same source, which gives the clone a
        // reference from a source to itself to translate.
        static_cast<TSQLFromObject *>(Source)->ObjectName->SetSource(Source);
        auto Item = std::make_unique<TSQLSelectItemExpression>(C);
        Item->Expression.reset(Col("name"));
        static_cast<TSQLExpressionColumn *>(Item->Expression.get())->Column->SetSource(Source);
        B->SelectItems->Add(std::move(Item));
        auto Star = std::make_unique<TSQLSelectItemAllTableColumns>(C);
        Star->ObjectName.reset(std::make_unique<TSQLDatabaseObject>(C));
        Star->ObjectName->SetSource(Source);
        B->SelectItems->Add(std::move(Star));
        // Here the sources are cloned together with the nodes that refer to them, so every binding
        // can be moved to its counterpart. The original dies at the end of this scope, before the
        // checks run.
        Copy = astClone(*B, C);
    }
    TSQLFromSource *Own = Copy->From->GetItem(0);
    // Index 1, because the "*" that Block was given takes index 0; the bound column and the e.*
    // item follow it.
    auto *Item = static_cast<TSQLSelectItemExpression *>(Copy->SelectItems->GetItem(1));
    EXPECT_EQ(static_cast<TSQLExpressionColumn *>(Item->Expression.get())->Column->Source(), Own);
    EXPECT_EQ(static_cast<TSQLFromObject *>(Own)->ObjectName->Source(), Own);
    EXPECT_EQ(
        static_cast<TSQLSelectItemAllTableColumns *>(Copy->SelectItems->GetItem(2))->ObjectName->Source(),
        Own);
    // The prefixes e. are resolved through the copy's own source, as the original has already been
    // freed.
    EXPECT_EQ(Fast(Copy.get()), "Select *, e.name, e.* From emp e");
}

TEST_F(FromValuesTest, ACopiedFromClauseBindsItsJoinConditionsToItsOwnSources)
{
    auto From = std::make_unique<TSQLFromClause>(C);
    From->Add(Table("a", "x"));
    auto Joined = Table("b", "y");
    Joined->JoinKind.reset(std::make_unique<TSQLJoinKindInner>(C));
    auto Left = Col("k");
    Left->Column->SetSource(From->GetItem(0));
    auto Right = Col("k");
    // Bound before the source is moved into the clause. That is sound because moving a unique
    // pointer leaves the object at the same address.
    Right->Column->SetSource(Joined.get());
    Joined->JoinCondition.reset(Cmp(std::move(Left), "=", std::move(Right)));
    From->Add(std::move(Joined));
    auto Copy = astClone(*From, C);
    // Frees the original sources first, so a binding that had stayed on them could not pass the
    // checks below.
    From.reset();
    TastSourceList Refs;
    // The condition is held by the second source but refers to both, so the clone must also
    // translate a binding to a source that precedes its owner.
    Copy->GetItem(1)->JoinCondition->CollectSourceReferences(Refs);
    // An assertion rather than an expectation, because the next lines index into the list.
    ASSERT_EQ(Refs.size(), 2);
    // References are collected from left to right: x.k gives the first entry and y.k the second.
    EXPECT_EQ(Refs[0], Copy->GetItem(0));
    EXPECT_EQ(Refs[1], Copy->GetItem(1));
    EXPECT_EQ(Fast(Copy.get()), "a x Inner Join b y On x.k = y.k");
}

TEST_F(FromValuesTest, Values)
{
    // Neither an argument nor a quantifier is set; the writer supplies the * in count(*).
    auto CountAll = std::make_unique<TSQLExpressionAggregate>(C);
    CountAll->Name.reset(Name("count"));
    auto CountDistinct = std::make_unique<TSQLExpressionAggregate>(C);
    CountDistinct->Name.reset(Name("Count"));
    // In an aggregate, 1 writes Distinct and 2, used below, writes Unique; left alone, no keyword
    // appears.
    CountDistinct->Quantifier = 1;
    CountDistinct->Argument.reset(Col("x"));
    auto Custom = std::make_unique<TSQLExpressionAggregate>(C);
    Custom->Name.reset(Name("db.sch.agg"));
    Custom->Quantifier = 2;
    Custom->Argument.reset(Col("x"));
    // An aggregate's ordering is written inside its parentheses, after the argument.
    Custom->Ordering.reset(std::make_unique<TSQLOrderByClause>(C));
    auto OrderItem = std::make_unique<TSQLOrderByItem>(C);
    OrderItem->Expression.reset(Col("y"));
    Custom->Ordering->Add(std::move(OrderItem));

    auto Convert = std::make_unique<TSQLExpressionConvert>(C);
    Convert->Operand.reset(Col("x"));
    auto Type = std::make_unique<TSQLTypeStandard>(C);
    Type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    Type->Tokens->AddKeyword("varchar");
    Convert->Type.reset(std::move(Type));
    Convert->Style.reset(Num("120"));
    auto Cast = std::make_unique<TSQLExpressionCast>(C);
    Cast->Operand.reset(Col("x"));
    // Convert owns its type node, so the cast gets a clone instead of sharing the pointer.
    Cast->Type.reset(astClone(*Convert->Type, C));
    auto CastOp = std::make_unique<TSQLExpressionCastOperator>(C);
    CastOp->Operand.reset(Col("x"));
    auto User = std::make_unique<TSQLTypeUser>(C);
    User->TypeName.reset(Name("s.mytype"));
    CastOp->Type.reset(std::move(User));

    // The number of arguments selects the form: three write From and For, two write From alone.
    // The expected text has a blank before the closing parenthesis in the three-argument form and
    // none in the other.
    auto Sub3 = std::make_unique<TSQLExpressionFunctionSubString>(C);
    std::vector<std::unique_ptr<TSQLExpressionItem>> Three;
    Three.push_back(Col("x"));
    Three.push_back(Num("1"));
    Three.push_back(Num("2"));
    Sub3->Arguments.reset(Args(std::move(Three)));
    auto Sub2 = std::make_unique<TSQLExpressionFunctionSubString>(C);
    std::vector<std::unique_ptr<TSQLExpressionItem>> Two;
    Two.push_back(Col("x"));
    Two.push_back(Num("3"));
    Sub2->Arguments.reset(Args(std::move(Two)));

    auto Case = std::make_unique<TSQLExpressionCaseFunction>(C);
    // V serves as both the compared value and the result, so the second pass gives "When a = 2
    // Then 2".
    for (const char *V : {"1", "2"}) {
        auto Branch = std::make_unique<TSQLCaseFunctionItem>(C);
        Branch->WhenValue.reset(Eq("a", V));
        Branch->ThenValue.reset(Num(V));
        Case->Add(std::move(Branch));
    }
    Case->ElseValue.reset(Num("0"));

    auto Param = std::make_unique<TSQLExpressionParameter>(C);
    // The prefix is a separate token, so the name is stored as "p" without the colon.
    Param->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, ":"));
    Param->Name.reset(TastTokenIdentifier::CreateWithName(C, "p", false));
    auto Var = std::make_unique<TSQLExpressionVariable>(C);
    // The name is stored bare; the @@ is added when the variable is written.
    Var->Name.reset(TastTokenIdentifier::CreateWithName(C, "version", false));
    auto Row = std::make_unique<TSQLExpressionExpressionsList>(C);
    // Expressions is left unset, and the row must still be written as "()".
    auto EmptyRow = std::make_unique<TSQLExpressionExpressionsList>(C);
    std::vector<std::unique_ptr<TSQLExpressionItem>> Pair;
    Pair.push_back(Num("1"));
    Pair.push_back(Num("2"));
    Row->Expressions.reset(Args(std::move(Pair)));
    auto Field =
        TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionFieldSelection>(C, Br(Col("r")));
    // No FieldName is set on this one, which is what makes it "(r).*" instead of "(r).f".
    auto AllFields =
        TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionFieldSelection>(C, Br(Col("r")));
    Field->FieldName.reset(TastTokenIdentifier::CreateWithName(C, "f", false));
    // A prefix operator as the right operand: the minus stays attached to x, and no parentheses
    // are added.
    auto Neg =
        Cmp(Col("a"), "*",
            TSQLExpressionOperator::CreateWithTextAndOperand<TSQLExpressionOperatorPrefix>(C, Col("x"), "-"));

    // A variable named Row is already in scope and would hide a type of that name, hence the
    // underscore. The node pointers don't own anything; the unique pointers above keep the trees
    // alive.
    struct Row_
    {
        TastNode *Node;
        const char *Expected;
    };
    const Row_ Rows[] = {
        {CountAll.get(), "count(*)"},
        {CountDistinct.get(), "Count(Distinct x)"},
        {Custom.get(), "db.sch.agg(Unique x Order By y)"},
        {Convert.get(), "Convert(varchar,x,120)"},
        {Cast.get(), "Cast(x As varchar)"},
        {CastOp.get(), "x::s.mytype"},
        {Sub3.get(), "SubString(x From 1 For 2 )"},
        {Sub2.get(), "SubString(x From 3)"},
        {Case.get(), "Case When a = 1 Then 1 When a = 2 Then 2 Else 0 End"},
        {Param.get(), ":p"},
        {Var.get(), "@@version"},
        {Row.get(), "(1, 2)"},
        {EmptyRow.get(), "()"},
        {Field.get(), "(r).f"},
        {AllFields.get(), "(r).*"},
        {Neg.get(), "a * -x"},
    };
    // These texts contain no line break, so both builders are held to the same string.
    for (const Row_ &K : Rows) {
        EXPECT_EQ(Text(K.Node), K.Expected);
        EXPECT_EQ(Fast(K.Node), K.Expected);
    }
}

TEST_F(FromValuesTest, CaseBreaksBeforeItsBranchesWhenThePipedBuilderWraps)
{
    auto Case = std::make_unique<TSQLExpressionCaseFunction>(C);
    for (const char *V : {"1", "2"}) {
        auto Branch = std::make_unique<TSQLCaseFunctionItem>(C);
        Branch->WhenValue.reset(Eq("status", V));
        Branch->ThenValue.reset(Num(V));
        Case->Add(std::move(Branch));
    }
    Case->ElseValue.reset(Num("0"));
    // The full text is 61 characters, too long for 30 but within 80. The first branch stays beside
    // Case and ends at 27 characters; adding the second would make 50, so it moves to an indented
    // line. That line is 24 long, and the Else part would bring it to 35.
    EXPECT_EQ(Piped(Case.get(), 30),
              "Case When status = 1 Then 1\r\n  When status = 2 Then 2\r\n  Else 0 End");
    EXPECT_EQ(Piped(Case.get(), 80), "Case When status = 1 Then 1 When status = 2 Then 2 Else 0 End");
}

TEST_F(FromValuesTest, BuiltinFunctionsAreWrittenInTheDialectsSpelling)
{
    auto F = std::make_unique<TSQLExpressionFunction>(C);
    F->Name.reset(Name("coalesce"));
    std::vector<std::unique_ptr<TSQLExpressionItem>> A;
    A.push_back(Col("a"));
    A.push_back(Num("0"));
    F->Arguments.reset(Args(std::move(A)));
    EXPECT_EQ(Fast(F.get()), "coalesce(a, 0)");
    // The same tree is written again after the list changes, so the spelling is looked up while
    // writing. The match ignores case: "coalesce" finds "COALESCE".
    Ctx.Builtins << "COALESCE";
    EXPECT_EQ(Fast(F.get()), "COALESCE(a, 0)");
    // The dialect's spelling affects the output only; the name stored in the tree keeps its own
    // case.
    EXPECT_EQ(F->Name->GetItem(0)->Text(), "coalesce");
}

TEST_F(FromValuesTest, Predicates)
{
    auto InSet = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionInSet>(C, Col("a"));
    // Negated puts Not where each predicate wants it: before In and Like, but after Is in the two
    // Is forms below.
    InSet->Negated = true;
    std::vector<std::unique_ptr<TSQLExpressionItem>> Two;
    Two.push_back(Num("1"));
    Two.push_back(Num("2"));
    InSet->Values.reset(Args(std::move(Two)));
    auto Like = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(C, Col("a"));
    Like->Negated = true;
    // Num passes its text through unchanged, so it also serves for quoted literals here.
    Like->Pattern.reset(Num("'x%'"));
    Like->Escape.reset(Num("'!'"));
    auto IsNull = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsNull>(C, Col("a"));
    IsNull->Negated = true;
    auto Distinct =
        TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionIsDistinctFrom>(C, Col("a"));
    Distinct->Negated = true;
    Distinct->Right.reset(Col("b"));
    auto Exists = std::make_unique<TSQLExpressionExists>(C);
    Exists->Statement.reset(std::make_unique<TSQLSubSelectStatement>(C));
    Exists->Statement->Add(Block({"*"}, "t"));
    auto Any =
        TSQLExpressionOperator::CreateWithTextAndOperand<TSQLExpressionCompWithSubQuery>(C, Col("a"), ">");
    // For a comparison with a subquery, 2 writes Any, whereas in an aggregate the same number
    // writes Unique. The value has a meaning only together with the node's class.
    Any->Quantifier = 2;
    // The statement stays owned by Exists, so the comparison receives its own copy.
    Any->Statement.reset(astClone(*Exists->Statement, C));
    auto Overlaps = std::make_unique<TSQLExpressionOverlaps>(C);
    Overlaps->A.reset(Col("s1"));
    Overlaps->B.reset(Col("e1"));
    Overlaps->C.reset(Col("s2"));
    Overlaps->D.reset(Col("e2"));

    struct Row_
    {
        TastNode *Node;
        const char *Expected;
    };
    const Row_ Rows[] = {
        {InSet.get(), "a Not In (1, 2)"},
        {Like.get(), "a Not Like 'x%' Escape '!'"},
        {IsNull.get(), "a Is Not Null"},
        {Distinct.get(), "a Is Not Distinct From b"},
        {Exists.get(), "Exists(Select * From t)"},
        {Any.get(), "a > Any(Select * From t)"},
        {Overlaps.get(), "(s1,e1) Overlaps (s2,e2)"},
    };
    for (const Row_ &K : Rows) {
        EXPECT_EQ(Text(K.Node), K.Expected);
        EXPECT_EQ(Fast(K.Node), K.Expected);
    }
}

TEST_F(FromValuesTest, TreeDumpShowsClassesAndFields)
{
    auto Like = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionLikeTemplate>(C, Col("t.a"));
    Like->Pattern.reset(Num("'x%'"));
    // Each level is indented by two spaces, and Escape, which is unset, has no line. The parts of
    // t.a are listed from the last to the first, the column before its table. The quoted pattern
    // shows up as a number token because it was made with Num.
    EXPECT_EQ(DumpTree(Like.get()), "TSQLExpressionLikeTemplate keyword=\"Like\" negated=0\n"
                                    "  TSQLExpressionColumn\n"
                                    "    TSQLObjectColumn\n"
                                    "      TastTokenIdentifier text=\"a\" case_sens=0\n"
                                    "      TastTokenIdentifier text=\"t\" case_sens=0\n"
                                    "  TSQLExpressionConstant\n"
                                    "    TastTokenNumber text=\"'x%'\"\n");
}

TEST_F(FromValuesTest, ExpansionGuardStopsADefinitionThatReachesItself)
{
    // Stays active until the test ends, so every guard below is created while "total" is being
    // expanded.
    TvqExpansionGuard Outer(TvqExpansionGuard::VirtualField, nullptr, "total");
    {
        // A different name of the same kind must be accepted, so a definition may refer to other
        // virtual fields.
        TvqExpansionGuard Other(TvqExpansionGuard::VirtualField, nullptr, "price");
        // The kind is part of what is compared: an object called "total" doesn't clash with the
        // field "total".
        TvqExpansionGuard ObjectOfSameName(TvqExpansionGuard::VirtualObject, nullptr, "total");
    }
    try {
        // Differs from the outer guard in case alone, which shows that names are compared without
        // regard to case. The message quotes the spelling given here, not the outer one.
        TvqExpansionGuard Again(TvqExpansionGuard::VirtualField, nullptr, "TOTAL");
        FAIL() << "no error";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "The definition of the virtual field \"TOTAL\" refers to itself.");
    }
    // The guard that raised left nothing behind: the same name is free again after the outer one.
}

} // namespace
