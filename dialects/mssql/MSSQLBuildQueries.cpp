// Tree building for the statement structure, the query specification, the hints and the FROM sources.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/mssql/MSSQLGrammar.h"
#include "dialects/mssql/MSSQLNodes.h"
#include "dialects/mssql/MSSQLTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqToken.h"

namespace {

// Rebuilds the syntax tree of a T-SQL query by following a parse recorded in a TvqReplay. Methods
// enter a grammar rule, ask Decision for the recorded choice at a branch or loop, pass words and
// punctuation with Skip, build the parts between and leave the rule. The replay is one shared
// cursor, so a call too many, too few or out of order shifts what later methods read. Control runs
// from SelectStatement through QueryExpression and QueryTerm to QuerySpecification, and re-enters
// for subqueries and nested groups. Clauses special to SQL Server go to extender nodes; hints and
// FOR are flat token lists.
constexpr int kListSpace = kTokenListSpace;
constexpr auto &Kw = ListKeyword;
constexpr auto &Sym = ListSymbol;
constexpr auto &Sp = ListSpace;

// "Keyword Keyword" with a space between.
void Kw2(TastNodeWithList &List, const char *First, const char *Second)
{
    Kw(List, First);
    Sp(List);
    Kw(List, Second);
}

} // namespace

// The context for new nodes is taken from the replay, so the tree and the recorded parse share one
// context.
MSSQLTreeBuilder::MSSQLTreeBuilder(TvqReplay &Replay)
    : R(Replay), C(Replay.Context()), FSQLContext(Replay.Context()), G(MsSqlGrammar()), W(OperandRuns())
{
}

// --- Statement structure ---

std::unique_ptr<TSQLSelectStatement> MSSQLTreeBuilder::SelectStatement()
{
    R.Enter(G.SelectStatement);
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    if (R.Decision() == 1)
        statement->With.reset(WithClause());
    QueryExpression(*statement);
    StatementTail(*statement, true);
    // Tokens that may trail the statement are passed without making a node: one optional token,
    // then a run of further ones. They leave no trace in the tree but must be consumed before the
    // rule is left.
    if (R.Decision() == 1)
        R.Skip();
    while (R.Decision() == 1)
        R.Skip();
    R.Leave(G.SelectStatement);
    return statement;
}

// The nested form has no WITH decision to read, and passes false to StatementTail so that COMPUTE
// and OPTION are not asked for either.
std::unique_ptr<TSQLSubSelectStatement> MSSQLTreeBuilder::SubSelectStatement()
{
    R.Enter(G.SubSelectStatement);
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    QueryExpression(*statement);
    StatementTail(*statement, false);
    R.Leave(G.SubSelectStatement);
    return statement;
}

// Reads the clauses after the query expression in their fixed order: ORDER BY with OFFSET and
// FETCH, COMPUTE, FOR, OPTION. WithCompute must match the rule the caller has entered, because it
// settles which decisions exist in the recording.
void MSSQLTreeBuilder::StatementTail(TSQLSubSelectStatement &Statement, bool WithCompute)
{
    if (R.Decision() == 1) {
        Statement.OrderBy.reset(OrderByClause());
        // OFFSET and FETCH are asked for inside the ORDER BY branch because the recording holds
        // their decisions only when ORDER BY was written.
        if (R.Decision() == 1) {
            R.Enter(G.OffsetClause);
            R.Skip();
            auto offset = std::make_unique<TSQLResultOffsetClause>(C);
            offset->Expression.reset(Expression());
            // The choice between ROW and ROWS is read and dropped. Both give the same tree, but
            // the decision has to be consumed to keep the replay in step.
            R.Decision();
            R.Skip();
            Statement.ResultOffset.reset(std::move(offset));
            R.Leave(G.OffsetClause);
        }
        if (R.Decision() == 1) {
            R.Enter(G.FetchClause);
            R.Skip();
            // FIRST or NEXT is dropped in the same way, and so is ROW or ROWS after the count,
            // where Skip(2) also passes ONLY.
            R.Decision();
            R.Skip();
            auto fetch = std::make_unique<TSQLFetchFirstClause>(C);
            fetch->Count.reset(Expression());
            R.Decision();
            R.Skip(2);
            Statement.FetchFirst.reset(std::move(fetch));
            R.Leave(G.FetchClause);
        }
    }
    // Made only for a statement that has one of its clauses (another provider's context has none, and
    // the clauses are dropped).
    auto extender = [&Statement] { return NodeCast<TMSSQLSubSelectStatementExtender>(Statement.Extender()); };
    // WithCompute is tested first so that the short circuit reads no decision for a nested select.
    // Swapping the operands would consume a decision that belongs to the FOR clause.
    if (WithCompute && R.Decision() == 1) {
        // The clause is built before the extender is looked up, since building it is what moves
        // the replay past its tokens. If there is no extender, the finished clause is simply
        // freed.
        std::unique_ptr<TSQLComputeClause> compute = ComputeClause();
        if (auto *x = extender())
            x->ComputeClause.reset(std::move(compute));
    }
    if (R.Decision() == 1) {
        std::unique_ptr<TastNodeWithList> clause = ForClause();
        if (auto *x = extender())
            x->ForClause.reset(std::move(clause));
    }
    if (WithCompute && R.Decision() == 1) {
        std::unique_ptr<TastNodeWithList> clause = OptionClause();
        if (auto *x = extender())
            x->OptionClause.reset(std::move(clause));
    }
}

std::unique_ptr<TSQLWithClause> MSSQLTreeBuilder::WithClause()
{
    R.Enter(G.WithClause);
    auto with = std::make_unique<TSQLWithClause>(C);
    R.Skip();
    with->Add(WithClauseItem());
    while (R.Decision() == 1) {
        R.Skip();
        with->Add(WithClauseItem());
    }
    R.Leave(G.WithClause);
    return with;
}

std::unique_ptr<TSQLWithClauseItem> MSSQLTreeBuilder::WithClauseItem()
{
    R.Enter(G.WithClauseItem);
    auto item = std::make_unique<TSQLWithClauseItem>(C);
    item->Name.reset(Identifier());
    // The column list is optional. When it is present, one Skip passes each parenthesis around it.
    if (R.Decision() == 1) {
        R.Skip();
        item->ColumnList.reset(ColumnAliasList());
        R.Skip();
    }
    // Passes AS and the opening parenthesis; the single Skip after the subquery passes the closing
    // one.
    R.Skip(2);
    item->Statement.reset(SubSelectStatement());
    R.Skip();
    R.Leave(G.WithClauseItem);
    return item;
}

// Adds the members of a set expression to Group as a flat list, left to right. The operator is
// stored on its right-hand member, so the first member has none. For "A union all B except C" the
// group gets A, then B with Union and All true, then C with Except and All false.
void MSSQLTreeBuilder::QueryExpression(TSQLSubQueryExpressions &Group)
{
    R.Enter(G.QueryExpression);
    Group.Add(QueryTerm());
    while (R.Decision() == 1) {
        QString op;
        // Starts as false for every operator, because the ALL decision is read only after UNION.
        bool all = false;
        switch (R.Decision()) {
        case 0:
            R.Skip();
            op = QStringLiteral("Union");
            if (R.Decision() == 1) {
                R.Skip();
                all = true;
            }
            break;
        case 1:
            R.Skip();
            op = QStringLiteral("Except");
            break;
        default:
            R.Skip();
            op = QStringLiteral("Intersect");
            break;
        }
        // The operator stands before its member in the text, so it is held in op and all until
        // QueryTerm has produced the node to put it on.
        std::unique_ptr<TSQLSubQueryExpression> member = QueryTerm();
        member->UnionOperator = op;
        member->All = all;
        Group.Add(std::move(member));
    }
    R.Leave(G.QueryExpression);
}

std::unique_ptr<TSQLOrderByClause> MSSQLTreeBuilder::OrderByClause()
{
    R.Enter(G.OrderByClause);
    auto clause = std::make_unique<TSQLOrderByClause>(C);
    R.Skip(2);
    clause->Add(OrderByItem());
    while (R.Decision() == 1) {
        R.Skip();
        clause->Add(OrderByItem());
    }
    R.Leave(G.OrderByClause);
    return clause;
}

std::unique_ptr<TSQLOrderByItem> MSSQLTreeBuilder::OrderByItem()
{
    R.Enter(G.OrderByItem);
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(Expression());
    // The first decision tells whether a direction was written, the second which one. A written
    // ASC sets Descending to false; with no direction the field keeps its default.
    if (R.Decision() == 1) {
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    R.Leave(G.OrderByItem);
    return item;
}

std::unique_ptr<TSQLComputeClause> MSSQLTreeBuilder::ComputeClause()
{
    R.Enter(G.ComputeClause);
    auto clause = std::make_unique<TSQLComputeClause>(C);
    R.Skip();
    // Reads one computed item: the function name, the opening parenthesis, the argument and the
    // closing parenthesis.
    auto item = [this, &clause]() {
        auto computed = std::make_unique<TSQLComputeItem>(C);
        computed->FunctionName.reset(ComputeFunctionName());
        R.Skip();
        computed->Argument.reset(Expression());
        R.Skip();
        clause->Add(std::move(computed));
    };
    item();
    while (R.Decision() == 1) {
        R.Skip();
        item();
    }
    // ByList stays unset when there is no BY, so it can be told apart from a list with entries.
    if (R.Decision() == 1) {
        R.Skip();
        auto by = std::make_unique<TSQLExpressionsList>(C);
        by->Add(Expression());
        while (R.Decision() == 1) {
            R.Skip();
            by->Add(Expression());
        }
        clause->ByList.reset(std::move(by));
    }
    R.Leave(G.ComputeClause);
    return clause;
}

// Builds FOR BROWSE or FOR XML as a token list, with spaces and commas added by hand. The XML
// options are tested one after another in the grammar's fixed order, and each test reads a
// decision even if the option is absent. For "for xml path('r'), type" the mode is 3, name() adds
// the parenthesised string, the Binary Base64 decision is 0 and the Type decision is 1.
std::unique_ptr<TastNodeWithList> MSSQLTreeBuilder::ForClause()
{
    R.Enter(G.ForClause);
    auto list = std::make_unique<TastNodeWithList>(C);
    TastNodeWithList &t = *list;
    R.Skip();
    Kw(t, "For");
    // An optional "(" name ")" after a mode or option.
    auto name = [this, &t]() {
        if (R.Decision() == 1) {
            R.Skip();
            Sym(t, "(");
            t.AddNode(StringToken(), false, kListSpace);
            R.Skip();
            Sym(t, ")");
        }
    };
    // "," and the option's keywords.
    auto option = [this, &t](int Tokens) {
        // Tokens counts the comma as well as the option's words: 3 for Binary Base64, 2 for an
        // option of one word.
        R.Skip(Tokens);
        Sym(t, ",");
        Sp(t);
    };
    if (R.Decision() == 0) {
        R.Skip();
        Sp(t);
        Kw(t, "Browse");
    } else {
        R.Skip();
        Sp(t);
        Kw(t, "Xml");
        Sp(t);
        // Indexed directly by the recorded decision, so the order has to match the alternatives in
        // the grammar.
        static const char *const modes[] = {"Raw", "Auto", "Explicit", "Path"};
        const int mode = R.Decision();
        R.Skip();
        Kw(t, modes[mode]);
        // Only Raw and Path can carry a name. For Auto and Explicit no such decision was recorded,
        // so calling name() would take the one meant for Binary Base64.
        if (mode == 0 || mode == 3)
            name();
        if (R.Decision() == 1) {
            option(3);
            Kw2(t, "Binary", "Base64");
        }
        if (R.Decision() == 1) {
            option(2);
            Kw(t, "Type");
        }
        if (R.Decision() == 1) {
            option(2);
            Kw(t, "Root");
            name();
        }
        if (R.Decision() == 1) {
            option(2);
            Kw(t, "XmlData");
        }
        if (R.Decision() == 1) {
            option(2);
            Kw(t, "XmlSchema");
            name();
        }
        if (R.Decision() == 1) {
            option(2);
            Kw(t, "Elements");
            if (R.Decision() == 1) {
                // Here 0 stands for XsiNil and anything else for Absent. The decision is read
                // before the Skip that passes the word itself.
                const bool xsinil = R.Decision() == 0;
                R.Skip();
                Sp(t);
                Kw(t, xsinil ? "XsiNil" : "Absent");
            }
        }
    }
    R.Leave(G.ForClause);
    return list;
}

std::unique_ptr<TastNodeWithList> MSSQLTreeBuilder::OptionClause()
{
    R.Enter(G.OptionClause);
    auto list = std::make_unique<TastNodeWithList>(C);
    // Passes OPTION and the opening parenthesis together.
    R.Skip(2);
    Kw(*list, "Option");
    Sym(*list, "(");
    QueryHint(*list);
    while (R.Decision() == 1) {
        R.Skip();
        Sym(*list, ",");
        Sp(*list);
        QueryHint(*list);
    }
    R.Skip();
    Sym(*list, ")");
    R.Leave(G.OptionClause);
    return list;
}

// --- Query specification ---

std::unique_ptr<TSQLSubQueryExpression> MSSQLTreeBuilder::QueryTerm()
{
    // The shared QueryTermBody does the work through two callbacks: one builds a plain query
    // specification, the other fills a group with a nested set expression. The second is where the
    // recursion back into QueryExpression happens.
    R.Enter(G.QueryTerm);
    std::unique_ptr<TSQLSubQueryExpression> member = QueryTermBody(
        R, C, [this] { return QuerySpecification(); },
        [this](TSQLSubQueryExpressions &Group) { QueryExpression(Group); });
    R.Leave(G.QueryTerm);
    return member;
}

// Builds one SELECT block. The clauses are asked for in the order SELECT, INTO, FROM, WHERE, GROUP
// BY, HAVING, and the member of an absent clause is left unset.
std::unique_ptr<TSQLSubQuerySelectExpression> MSSQLTreeBuilder::QuerySpecification()
{
    R.Enter(G.QuerySpecification);
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    SelectClause(*block);
    // For INTO the decision 0 means present, unlike the optional clauses below, where 1 does.
    if (R.Decision() == 0) {
        R.Enter(G.IntoTarget);
        R.Skip();
        std::unique_ptr<TSQLQualifiedName> target = QualifiedName();
        // The target name is already read at this point, so a missing extender loses the name but
        // does not disturb the replay.
        if (auto *extender = NodeCast<TMSSQLSubQuerySelectExpressionExtender>(block->Extender()))
            extender->IntoTarget.reset(std::move(target));
        R.Leave(G.IntoTarget);
    }
    if (R.Decision() == 1)
        block->From.reset(FromClause());
    if (R.Decision() == 1) {
        R.Skip();
        block->Where.reset(SearchCondition());
    }
    if (R.Decision() == 1)
        block->GroupBy.reset(GroupByList());
    if (R.Decision() == 1) {
        R.Skip();
        block->Having.reset(SearchCondition());
    }
    R.Leave(G.QuerySpecification);
    return block;
}

void MSSQLTreeBuilder::SelectClause(TSQLSubQuerySelectExpression &Block)
{
    R.Enter(G.SelectClause);
    R.Skip();
    // Neither ALL nor DISTINCT leaves SelectMode unset, which keeps a plain SELECT distinct from a
    // written SELECT ALL.
    switch (R.Decision()) {
    case 1:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(C));
        break;
    case 2:
        R.Skip();
        Block.SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
        break;
    default:
        break;
    }
    if (R.Decision() == 1) {
        R.Skip();
        // The count comes before PERCENT in the text, but PERCENT decides the node's class. The
        // count therefore waits in a local until the right node exists. "top 10 percent with ties"
        // gives a TSQLSubQueryTopPercent with count 10 and WithTiesNode set.
        std::unique_ptr<TSQLExpressionItem> count = PrimaryExpression();
        std::unique_ptr<TSQLSubQueryTopRows> top;
        if (R.Decision() == 1) {
            R.Skip();
            top = std::make_unique<TSQLSubQueryTopPercent>(C);
        } else {
            top = std::make_unique<TSQLSubQueryTopRows>(C);
        }
        top->Count.reset(std::move(count));
        if (R.Decision() == 1) {
            R.Skip(2);
            top->WithTiesNode.reset(std::make_unique<TSQLSubQueryTopWithTies>(C));
        }
        if (auto *extender = NodeCast<TMSSQLSubQuerySelectExpressionExtender>(Block.Extender()))
            extender->Top.reset(std::move(top));
    }
    Block.SelectItems.reset(SelectItems());
    R.Leave(G.SelectClause);
}

std::unique_ptr<TSQLSelectItems> MSSQLTreeBuilder::SelectItems()
{
    R.Enter(G.SelectItems);
    auto items = std::make_unique<TSQLSelectItems>(C);
    // The grammar accepts an empty select list. The result is then a list without items, not null.
    if (R.Decision() == 1) {
        items->Add(SelectItem());
        while (R.Decision() == 1) {
            R.Skip();
            items->Add(SelectItem());
        }
    }
    R.Leave(G.SelectItems);
    return items;
}

std::unique_ptr<TastNode> MSSQLTreeBuilder::SelectItem()
{
    // Shortcut for an item that TakeWords recognises. It returns before Enter, so this method does
    // neither the Enter nor the Leave for it.
    if (R.TakeWords(W.ItemDown)) [[likely]]
        return ItemOperand();
    R.Enter(G.SelectItem);
    std::unique_ptr<TastNode> result;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        result = std::make_unique<TSQLSelectItemAllColumns>(C);
        break;
    case 1: {
        auto alias = std::make_unique<TSQLAliasEqualsExpression>(C);
        // In the form "alias = expression" the alias is read first, so it is kept aside until the
        // item that will own it has been made.
        AliasName(*alias);
        R.Skip();
        auto item = std::make_unique<TSQLSelectItemExpression>(C);
        item->Expression.reset(Expression());
        item->Alias.reset(std::move(alias));
        result = std::move(item);
        break;
    }
    case 2: {
        auto item = std::make_unique<TSQLSelectItemAllTableColumns>(C);
        item->ObjectName.reset(ObjectName());
        R.Skip();
        result = std::move(item);
        break;
    }
    default: {
        auto item = std::make_unique<TSQLSelectItemExpression>(C);
        item->Expression.reset(Expression());
        // ItemAlias itself leaves the SelectItem rule, so this case returns directly. Breaking out
        // of the switch instead would leave the rule twice.
        ItemAlias(*item);
        return item;
    }
    }
    R.Leave(G.SelectItem);
    return result;
}

// Reads the optional alias after an expression and then closes the SelectItem rule. The caller
// must have entered that rule and must not leave it again.
void MSSQLTreeBuilder::ItemAlias(TSQLSelectItemExpression &Item)
{
    if (R.Decision() == 1) {
        auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
        if (R.Decision() == 1) {
            R.Skip();
            // Records that AS was written, so "a as b" and "a b" stay distinguishable in the tree.
            alias->AsWritten = true;
        }
        AliasName(*alias);
        Item.Alias.reset(std::move(alias));
    }
    R.Leave(G.SelectItem);
}

std::unique_ptr<TSQLFromClause> MSSQLTreeBuilder::FromClause()
{
    R.Enter(G.FromClause);
    auto from = std::make_unique<TSQLFromClause>(C);
    R.Skip();
    // When the decision is not 1, the clause is returned without sources. The clause is itself
    // filled as a group, by the same method that fills parenthesised groups.
    if (R.Decision() == 1)
        FromGroup(*from);
    R.Leave(G.FromClause);
    return from;
}

std::unique_ptr<TSQLGroupByList> MSSQLTreeBuilder::GroupByList()
{
    R.Enter(G.GroupByList);
    auto list = std::make_unique<TSQLGroupByList>(C);
    // Fetched once and possibly null. The checks below guard only the assignments; the Skip and
    // Decision calls stay outside them so that the replay advances either way.
    auto *extender = NodeCast<TMSSQLGroupByListExtender>(list->Extender());
    R.Skip(2);
    if (R.Decision() == 1) {
        R.Skip();
        if (extender)
            extender->All = true;
    }
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    if (R.Decision() == 1) {
        R.Skip();
        // The option is stored as the recorded choice plus one: decision 0 becomes 1 and the other
        // choice becomes 2. Without a WITH option the field is not touched.
        const std::uint8_t option = R.Decision() == 0 ? 1 : 2;
        R.Skip();
        if (extender)
            extender->WithOption = option;
    }
    R.Leave(G.GroupByList);
    return list;
}

// --- Hints ---

void MSSQLTreeBuilder::QueryHint(TastNodeWithList &List)
{
    // The three tables follow the grammar's order for their own hint, not a common one: Hash is
    // index 0 for GROUP, 1 for UNION and 2 for JOIN.
    static const char *const groupBy[] = {"Hash", "Order"};
    static const char *const unionBy[] = {"Concat", "Hash", "Merge"};
    static const char *const joinBy[] = {"Loop", "Merge", "Hash"};
    R.Enter(G.QueryHint);
    auto number = [this, &List]() {
        Sp(List);
        // TokenText takes the number token itself, so no Skip follows it.
        List.AddNumber(R.TokenText(), false, kListSpace);
    };
    switch (R.Decision()) {
    case 0:
        Kw(List, groupBy[R.Decision()]);
        // Passes both words of the hint at once. The first was chosen by the decision and the
        // second is fixed, so neither text needs to be read.
        R.Skip(2);
        Sp(List);
        Kw(List, "Group");
        break;
    case 1:
        Kw(List, unionBy[R.Decision()]);
        R.Skip(2);
        Sp(List);
        Kw(List, "Union");
        break;
    case 2:
        Kw(List, joinBy[R.Decision()]);
        R.Skip(2);
        Sp(List);
        Kw(List, "Join");
        break;
    case 3:
        R.Skip();
        Kw(List, "Fast");
        number();
        break;
    case 4:
        R.Skip(2);
        Kw2(List, "Force", "Order");
        break;
    case 5:
        R.Skip();
        Kw(List, "MaxDOP");
        number();
        break;
    case 6:
        R.Skip(2);
        Kw2(List, "Optimize", "For");
        Sp(List);
        if (R.Decision() == 0) {
            R.Skip();
            Kw(List, "Unknown");
        } else {
            R.Skip();
            Sym(List, "(");
            OptimizeForItem(List);
            while (R.Decision() == 1) {
                R.Skip();
                Sym(List, ",");
                Sp(List);
                OptimizeForItem(List);
            }
            R.Skip();
            Sym(List, ")");
        }
        break;
    case 7:
        // Written in the server's own spelling; both spellings read back.
        R.Skip();
        Kw(List, "Parameterization");
        Sp(List);
        Kw(List, R.Decision() == 0 ? "Simple" : "Forced");
        R.Skip();
        break;
    case 8:
        R.Skip();
        Kw(List, "Recompile");
        break;
    case 9:
        R.Skip(2);
        Kw2(List, "Robust", "Plan");
        break;
    case 10:
        R.Skip(2);
        Kw2(List, "Keep", "Plan");
        break;
    case 11:
        R.Skip(2);
        Kw2(List, "KeepFixed", "Plan");
        break;
    case 12:
        R.Skip(2);
        Kw2(List, "Expand", "Views");
        break;
    case 13:
        R.Skip();
        Kw(List, "MaxRecursion");
        number();
        break;
    case 14:
        R.Skip(2);
        Kw2(List, "Use", "Plan");
        Sp(List);
        List.AddNode(StringToken(), false, kListSpace);
        break;
    default:
        // Passes TABLE, HINT and the opening parenthesis.
        R.Skip(3);
        Kw2(List, "Table", "Hint");
        Sp(List);
        Sym(List, "(");
        List.AddNode(QualifiedName(), false, kListSpace);
        while (R.Decision() == 1) {
            // The comma is optional in the source, so a second decision tells whether there is one
            // to pass. The tree gets a comma regardless, also between the object name and the
            // first hint.
            if (R.Decision() == 1)
                R.Skip();
            Sym(List, ",");
            Sp(List);
            List.AddNode(TableHint(), false, kListSpace);
        }
        R.Skip();
        Sym(List, ")");
        break;
    }
    R.Leave(G.QueryHint);
}

// Adds one variable with either UNKNOWN or "=" and a constant. TokenText consumes the variable's
// token, so the next decision already concerns what follows it.
void MSSQLTreeBuilder::OptimizeForItem(TastNodeWithList &List)
{
    R.Enter(G.OptimizeForItem);
    List.AddBuiltin(R.TokenText(), false, kListSpace);
    Sp(List);
    if (R.Decision() == 0) {
        R.Skip();
        Kw(List, "Unknown");
    } else {
        R.Skip();
        Sym(List, "=");
        Sp(List);
        List.AddNode(Constant(), false, kListSpace);
    }
    R.Leave(G.OptimizeForItem);
}

std::unique_ptr<TastNode> MSSQLTreeBuilder::TableHint()
{
    // Indexed by the recorded decision. A null entry marks a hint with arguments, built by hand
    // below: 0 is Index, 3 is ForceSeek and 15 is Spatial_Window_Max_Cells. A new hint must be
    // inserted at its position in the grammar, and the comparisons with d adjusted if those three
    // move.
    static const char *const words[] = {nullptr,          "FastFirstRow",
                                        "ForceScan",      nullptr,
                                        "HoldLock",       "NoLock",
                                        "NoWait",         "PagLock",
                                        "ReadCommitted",  "ReadCommittedLock",
                                        "ReadPast",       "ReadUncommitted",
                                        "RepeatableRead", "RowLock",
                                        "Serializable",   nullptr,
                                        "TabLock",        "TabLockX",
                                        "UpdLock",        "XLock",
                                        "NoExpand",       "KeepIdentity",
                                        "KeepDefaults",   "Ignore_Constraints",
                                        "Ignore_Triggers"};
    R.Enter(G.TableHint);
    const int d = R.Decision();
    // Passes the hint's leading word for every alternative, so the branches below start at its
    // arguments.
    R.Skip();
    std::unique_ptr<TastNode> result;
    if (words[d]) {
        // A hint of one word becomes a single keyword token; the hints with arguments become a
        // token list.
        result = TastToken::CreateWithText<TastTokenKeyword>(C, StaticText(words[d]));
    } else {
        auto list = std::make_unique<TastNodeWithList>(C);
        TastNodeWithList &t = *list;
        if (d == 0) {
            Kw(t, "Index");
            // One index given by name or by number; the list form may mix the two.
            auto value = [this, &t]() {
                if (R.Decision() == 0)
                    t.AddNode(Identifier(), false, kListSpace);
                else
                    t.AddNumber(R.TokenText(), false, kListSpace);
            };
            if (R.Decision() == 0) {
                R.Skip();
                Sym(t, "(");
                value();
                while (R.Decision() == 1) {
                    R.Skip();
                    Sym(t, ",");
                    Sp(t);
                    value();
                }
                R.Skip();
                Sym(t, ")");
            } else {
                // The form "index = (name)" takes a single identifier. Skip(2) passes the "=" and
                // the opening parenthesis.
                R.Skip(2);
                Sp(t);
                Sym(t, "=");
                Sp(t);
                Sym(t, "(");
                t.AddNode(Identifier(), false, kListSpace);
                R.Skip();
                Sym(t, ")");
            }
        } else if (d == 3) {
            Kw(t, "ForceSeek");
            // The arguments are optional: an index name followed by its own parenthesised column
            // list, as in "forceseek(ix(a, b))".
            if (R.Decision() == 1) {
                R.Skip();
                Sym(t, "(");
                t.AddNode(Identifier(), false, kListSpace);
                R.Skip();
                Sym(t, "(");
                t.AddNode(Identifier(), false, kListSpace);
                while (R.Decision() == 1) {
                    R.Skip();
                    Sym(t, ",");
                    Sp(t);
                    t.AddNode(Identifier(), false, kListSpace);
                }
                // Passes the two closing parentheses, first that of the column list and then the
                // outer one.
                R.Skip(2);
                Sym(t, ")");
                Sym(t, ")");
            }
        } else {
            Kw(t, "Spatial_Window_Max_Cells");
            Sp(t);
            Sym(t, "=");
            Sp(t);
            // The "=" has already gone into the list, so it appears in the tree even when the
            // source leaves it out.
            if (R.Decision() == 1)
                R.Skip();
            t.AddNumber(R.TokenText(), false, kListSpace);
        }
        result = std::move(list);
    }
    R.Leave(G.TableHint);
    return result;
}

// Builds the hint list in one uniform form. WITH and the commas are optional in the source but are
// put into the tree in any case, so "(nolock holdlock)" becomes With, NoLock, a comma and
// HoldLock.
std::unique_ptr<TastNodeWithList> MSSQLTreeBuilder::TableHintList()
{
    R.Enter(G.TableHintList);
    auto list = std::make_unique<TastNodeWithList>(C);
    if (R.Decision() == 1)
        R.Skip();
    // Passes the opening parenthesis, whether or not WITH came before it.
    R.Skip();
    Kw(*list, "With");
    Sym(*list, "(");
    list->AddNode(TableHint(), false, kListSpace);
    while (R.Decision() == 1) {
        if (R.Decision() == 1)
            R.Skip();
        Sym(*list, ",");
        Sp(*list);
        list->AddNode(TableHint(), false, kListSpace);
    }
    R.Skip();
    Sym(*list, ")");
    R.Leave(G.TableHintList);
    return list;
}

// --- FROM sources ---

void MSSQLTreeBuilder::FromGroup(TSQLFromGroup &Group)
{
    R.Enter(G.FromGroup);
    Group.Add(FromSource());
    while (R.Decision() == 1)
        Group.Add(JoinedSource());
    R.Leave(G.FromGroup);
}

// Reads a parenthesised column alias list and applies it to Source. The list belongs to this
// method and is freed when it returns.
void MSSQLTreeBuilder::ColumnAliases(TSQLFromSource &Source)
{
    R.Skip();
    std::unique_ptr<TastAliasExpressionsList> aliases = ColumnAliasList();
    R.Skip();
    SetSourceColumnAliases(C, Source, *aliases);
}

std::unique_ptr<TSQLFromSource> MSSQLTreeBuilder::FromSource()
{
    R.Enter(G.FromSource);
    std::unique_ptr<TSQLFromSource> source;
    // The lambdas work on source by reference, so a case must move its node into source before
    // calling one of them. After that move the typed local is null and can no longer be used.
    auto alias = [this, &source]() {
        if (R.Decision() == 1)
            source->Alias.reset(ObjectAlias());
    };
    // [ ObjectAlias [ "(" ColumnAliasList ")" ] ]
    auto aliasWithColumns = [this, &source]() {
        if (R.Decision() == 1) {
            source->Alias.reset(ObjectAlias());
            if (R.Decision() == 1)
                ColumnAliases(*source);
        }
    };
    // OPENQUERY is settled by a decision of its own before the main switch, and this branch leaves
    // the rule and returns by itself. Skip(2) passes the word and its opening parenthesis.
    if (R.Decision() == 1) {
        auto function = std::make_unique<TSQLFromBuiltInFunction>(C);
        auto name = std::make_unique<TSQLDatabaseObject>(C);
        R.Skip(2);
        name->AddKeyword(QStringLiteral("OpenQuery"), false, kListSpace);
        function->Name.reset(std::move(name));
        function->Arguments.reset(FunctionArguments());
        R.Skip();
        source = std::move(function);
        alias();
        R.Leave(G.FromSource);
        return source;
    }
    switch (R.Decision()) {
    case 0:
        R.Skip();
        if (R.Decision() == 0) {
            // A parenthesised group takes no alias.
            auto group = std::make_unique<TSQLFromGroup>(C);
            FromGroup(*group);
            R.Skip();
            // This early return needs its own Leave, as it bypasses the one at the end.
            R.Leave(G.FromSource);
            return group;
        } else {
            auto query = std::make_unique<TSQLFromQuery>(C);
            query->Statement.reset(SubSelectStatement());
            R.Skip();
            source = std::move(query);
            alias();
            // Asked whether or not an alias was read, whereas aliasWithColumns asks for the
            // columns only after an alias.
            if (R.Decision() == 1)
                ColumnAliases(*source);
        }
        break;
    case 1: {
        auto function = std::make_unique<TSQLFromFunction>(C);
        function->Name.reset(ObjectName());
        R.Skip();
        function->Arguments.reset(FunctionArguments());
        R.Skip();
        source = std::move(function);
        aliasWithColumns();
        break;
    }
    case 2: {
        auto object = std::make_unique<TSQLFromObject>(C);
        object->ObjectName.reset(ObjectName());
        source = std::move(object);
        alias();
        if (R.Decision() == 1) {
            // The hints are read even when no extender can hold them, because their tokens still
            // have to be passed.
            std::unique_ptr<TastNodeWithList> hints = TableHintList();
            if (auto *extender = NodeCast<TMSSQLFromSourceExtender>(source->Extender()))
                extender->Hints.reset(std::move(hints));
        }
        break;
    }
    case 3: {
        auto query = std::make_unique<TSQLFromFullTextQuery>(C);
        const bool contains = R.Decision() == 0;
        R.Skip(2);
        query->Keyword.reset(TastToken::CreateWithText<TastTokenKeyword>(
            C, contains ? QStringLiteral("ContainsTable") : QStringLiteral("FreeTextTable")));
        query->ObjectName.reset(ObjectName());
        R.Skip();
        // A named column is stored. The alternative is a single token that is passed, leaving
        // Column unset. The Skip after both branches passes the comma before the search text.
        if (R.Decision() == 0)
            query->Column.reset(ObjectColumn());
        else
            R.Skip();
        R.Skip();
        query->SearchText.reset(StringToken());
        // The limit is optional. Its comma is passed first, then TokenText takes the number.
        if (R.Decision() == 1) {
            R.Skip();
            query->RankLimit.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
        }
        R.Skip();
        source = std::move(query);
        aliasWithColumns();
        break;
    }
    default: {
        R.Skip();
        auto function = std::make_unique<TSQLFromSystemFunction>(C);
        function->Name.reset(ObjectName());
        R.Skip();
        function->Arguments.reset(FunctionArguments());
        R.Skip();
        source = std::move(function);
        alias();
        break;
    }
    }
    R.Leave(G.FromSource);
    return source;
}

// Builds one further source together with the way it is joined to what stands before it. The kind
// and the condition are stored on this right-hand source, and a source after a comma gets neither.
std::unique_ptr<TSQLFromSource> MSSQLTreeBuilder::JoinedSource()
{
    R.Enter(G.JoinedSource);
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        source = FromSource();
        break;
    case 1:
        R.Skip(2);
        source = FromSource();
        source->JoinKind.reset(std::make_unique<TSQLJoinKindCross>(C));
        break;
    default: {
        std::unique_ptr<TSQLJoinKind> kind;
        // 0 means that a join kind was written. Only then was a decision on a join hint recorded,
        // so a plain JOIN must not ask for one.
        if (R.Decision() == 0) {
            if (R.Decision() == 0) {
                R.Skip();
                kind = std::make_unique<TSQLJoinKindInner>(C);
            } else {
                std::unique_ptr<TSQLJoinKindOuter> outer;
                switch (R.Decision()) {
                case 0:
                    outer = std::make_unique<TSQLJoinKindLeft>(C);
                    break;
                case 1:
                    outer = std::make_unique<TSQLJoinKindRight>(C);
                    break;
                default:
                    outer = std::make_unique<TSQLJoinKindFull>(C);
                    break;
                }
                // Passes LEFT, RIGHT or FULL, whichever the switch has just chosen; OUTER is
                // optional and noted in OuterWritten.
                R.Skip();
                if (R.Decision() == 1) {
                    R.Skip();
                    outer->OuterWritten = true;
                }
                kind = std::move(outer);
            }
            if (R.Decision() == 1)
                ReadJoinHint(R, G.JoinHint, *kind);
        } else {
            auto inner = std::make_unique<TSQLJoinKindInner>(C);
            // A bare JOIN is an inner join, and the flag keeps it apart from a written INNER JOIN.
            inner->InnerWritten = false;
            kind = std::move(inner);
        }
        R.Skip();
        source = FromSource();
        // For "a join b join c on x on y", b is read here and the decision is 1. The recursive
        // call reads c with condition x, and b and c form a group. That group then takes this
        // join's kind and condition y.
        if (R.Decision() == 1) {
            // Joins nested before this join's own ON: the source and its joins form a group.
            auto group = std::make_unique<TSQLFromGroup>(C);
            group->Add(std::move(source));
            group->Add(JoinedSource());
            while (R.Decision() == 1)
                group->Add(JoinedSource());
            source = std::move(group);
        }
        // Set after the grouping so that the kind and the condition land on the whole group. Set
        // earlier, the kind would stay on the group's first source.
        source->JoinKind.reset(std::move(kind));
        R.Skip();
        source->JoinCondition.reset(SearchCondition());
        break;
    }
    }
    R.Leave(G.JoinedSource);
    return source;
}

// Reads a source's alias. AS is optional and recorded in AsWritten; the name itself is required
// once this rule has been entered.
std::unique_ptr<TSQLAliasObjectAlias> MSSQLTreeBuilder::ObjectAlias()
{
    R.Enter(G.ObjectAlias);
    auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
    if (R.Decision() == 1) {
        R.Skip();
        alias->AsWritten = true;
    }
    alias->Name.reset(Identifier());
    R.Leave(G.ObjectAlias);
    return alias;
}
