// Tree building for the statement structure, the SELECT block, names and the FROM sources.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/interbase/FBGrammar.h"
#include "dialects/interbase/FBNodes.h"
#include "dialects/interbase/FBTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqToken.h"

FBTreeBuilder::FBTreeBuilder(TvqReplay &Replay)
    : R(Replay), C(Replay.Context()), FSQLContext(Replay.Context()), G(FirebirdGrammar())
{
}

void FBTreeBuilder::UnsupportedAt(const TvqToken *Token, const char *Name)
{
    throw EvqSQLError::CreateFromToken(
        GetQBLocalizer()
            ->Translate(QStringLiteral("vqQBUnsupportedConstruct"),
                        QStringLiteral("%1 cannot be read into the query builder yet."))
            .arg(QString::fromLatin1(Name)),
        Token);
}

void FBTreeBuilder::Unsupported(const TvqRule &Rule, const char *Name)
{
    R.Enter(Rule);
    UnsupportedAt(R.Token(), Name);
}

// --- Statement structure ---

std::unique_ptr<TSQLSelectStatement> FBTreeBuilder::SelectStatement()
{
    R.Enter(G.SelectStatement);
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    if (R.Decision() == 1)
        statement->With.reset(WithClause());
    UnionChain(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    auto *extender = dynamic_cast<TFirebirdSQLSelectStatementExtender *>(statement->Extender());
    if (R.Decision() == 1)
        StatementPart(extender, "ROWS")->Rows.reset(RowsClause());
    if (R.Decision() == 1)
        StatementPart(extender, "FOR UPDATE")->ForUpdate.reset(ForUpdateClause());
    if (R.Decision() == 1)
        R.Skip();
    R.Leave(G.SelectStatement);
    return statement;
}

std::unique_ptr<TSQLSubSelectStatement> FBTreeBuilder::SubSelectStatement()
{
    R.Enter(G.SubSelectStatement);
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    UnionChain(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    if (R.Decision() == 1) {
        auto *extender = dynamic_cast<TFirebirdSQLSelectStatementExtender *>(statement->Extender());
        StatementPart(extender, "ROWS")->Rows.reset(RowsClause());
    }
    R.Leave(G.SubSelectStatement);
    return statement;
}

std::unique_ptr<TSQLWithClause> FBTreeBuilder::WithClause()
{
    R.Enter(G.WithClause);
    auto with = std::make_unique<TSQLWithClause>(C);
    R.Skip();
    if (R.Decision() == 1) {
        R.Skip();
        with->Modifier.reset(TastToken::CreateWithText<TastTokenKeyword>(C, QStringLiteral("Recursive")));
    }
    do
        with->Add(WithClauseItem());
    while (R.Decision() == 1 && (R.Skip(), true));
    R.Leave(G.WithClause);
    return with;
}

std::unique_ptr<TSQLWithClauseItem> FBTreeBuilder::WithClauseItem()
{
    R.Enter(G.WithClauseItem);
    auto item = std::make_unique<TSQLWithClauseItem>(C);
    item->Name.reset(Identifier());
    if (R.Decision() == 1) {
        R.Skip();
        R.Enter(G.AliasExpressionsList);
        auto list = std::make_unique<TastAliasExpressionsList>(C);
        do {
            auto alias = std::make_unique<TSQLAliasExpression>(C);
            alias->Name.reset(ExpressionAliasName());
            list->Add(std::move(alias));
        } while (R.Decision() == 1 && (R.Skip(), true));
        R.Leave(G.AliasExpressionsList);
        item->ColumnList.reset(std::move(list));
        R.Skip();
    }
    R.Skip(2);
    item->Statement.reset(SubSelectStatement());
    R.Skip();
    R.Leave(G.WithClauseItem);
    return item;
}

std::unique_ptr<TastTokenIdentifier> FBTreeBuilder::ExpressionAliasName()
{
    R.Enter(G.ExpressionAlias);
    if (R.Decision() == 1) {
        R.Enter(G.StringLiteral);
        R.Decision();
        UnsupportedAt(R.Token(), "A string alias");
    }
    std::unique_ptr<TastTokenIdentifier> name = Identifier();
    R.Leave(G.ExpressionAlias);
    return name;
}

void FBTreeBuilder::UnionChain(TSQLSubQueryExpressions &Group)
{
    R.Enter(G.UnionChain);
    Group.Add(SubQuerySelectExpression());
    while (R.Decision() == 1) {
        const QString op = R.TokenText();
        bool all = false;
        if (R.Decision() == 1) {
            R.Skip();
            all = true;
        }
        std::unique_ptr<TSQLSubQuerySelectExpression> member = SubQuerySelectExpression();
        member->UnionOperator = op;
        member->All = all;
        Group.Add(std::move(member));
    }
    R.Leave(G.UnionChain);
}

std::unique_ptr<TSQLSubQuerySelectExpression> FBTreeBuilder::SubQuerySelectExpression()
{
    R.Enter(G.SubQuerySelectExpression);
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    R.Enter(G.SelectClause);
    R.Skip();
    auto *extender = dynamic_cast<TFirebirdSQLSubQuerySelectExpressionExtender *>(block->Extender());
    if (R.Decision() == 1) {
        StatementPart(extender, "SELECT TRANSACTION");
        R.Skip();
        extender->TransactionName.reset(Identifier());
    }
    if (R.Decision() == 1) {
        StatementPart(extender, "FIRST");
        auto clause = std::make_unique<TSQLSubQueryFirstSkipClause>(C);
        R.Skip();
        clause->First.reset(Primary());
        if (R.Decision() == 1) {
            R.Skip();
            clause->Skip.reset(Primary());
        }
        extender->FirstSkip.reset(std::move(clause));
    }
    if (R.Decision() == 1) {
        if (R.Decision() == 0)
            block->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(C));
        else
            block->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
        R.Skip();
    }
    block->SelectItems.reset(SelectItems());
    R.Leave(G.SelectClause);
    if (R.Decision() == 1)
        block->From.reset(FromClause());
    if (R.Decision() == 1) {
        R.Skip();
        block->Where.reset(ExpressionOr());
    }
    if (R.Decision() == 1)
        block->GroupBy.reset(GroupByList());
    if (R.Decision() == 1) {
        R.Skip();
        block->Having.reset(ExpressionOr());
    }
    if (R.Decision() == 1)
        StatementPart(extender, "PLAN")->Plan.reset(PlanClause());
    R.Leave(G.SubQuerySelectExpression);
    return block;
}

std::unique_ptr<TSQLSelectItems> FBTreeBuilder::SelectItems()
{
    R.Enter(G.SelectItems);
    auto items = std::make_unique<TSQLSelectItems>(C);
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

std::unique_ptr<TastNode> FBTreeBuilder::SelectItem()
{
    R.Enter(G.SelectItem);
    std::unique_ptr<TastNode> result;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        result = std::make_unique<TSQLSelectItemAllColumns>(C);
        break;
    case 1: {
        auto item = std::make_unique<TSQLSelectItemAllTableColumns>(C);
        item->ObjectName.reset(DatabaseObject());
        R.Skip();
        result = std::move(item);
        break;
    }
    default: {
        auto item = std::make_unique<TSQLSelectItemExpression>(C);
        item->Expression.reset(Expression());
        if (R.Decision() == 1) {
            auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
            if (R.Decision() == 1) {
                R.Skip();
                alias->AsWritten = true;
            }
            alias->Name.reset(ExpressionAliasName());
            item->Alias.reset(std::move(alias));
        }
        result = std::move(item);
        break;
    }
    }
    R.Leave(G.SelectItem);
    return result;
}

std::unique_ptr<TSQLGroupByList> FBTreeBuilder::GroupByList()
{
    R.Enter(G.GroupByList);
    auto list = std::make_unique<TSQLGroupByList>(C);
    R.Skip(2);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    R.Leave(G.GroupByList);
    return list;
}

std::unique_ptr<TSQLOrderByClause> FBTreeBuilder::OrderByClause()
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

std::unique_ptr<TSQLOrderByItem> FBTreeBuilder::OrderByItem()
{
    R.Enter(G.OrderByItem);
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(Expression());
    if (R.Decision() == 1) {
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    if (R.Decision() == 1) {
        R.Skip();
        item->NullsOrder = static_cast<std::uint8_t>(R.Decision() + 1);
        R.Skip();
    }
    R.Leave(G.OrderByItem);
    return item;
}

template <class Extender> Extender *FBTreeBuilder::StatementPart(Extender *Target, const char *Name)
{
    // Only a context of another dialect leaves a node without the Firebird extender.
    if (!Target)
        UnsupportedAt(R.Token(), Name);
    return Target;
}

std::unique_ptr<TSQLSubQueryRowsClause> FBTreeBuilder::RowsClause()
{
    R.Enter(G.RowsClause);
    auto clause = std::make_unique<TSQLSubQueryRowsClause>(C);
    R.Skip();
    clause->First.reset(Expression());
    if (R.Decision() == 1) {
        R.Skip();
        clause->Second.reset(Expression());
    }
    R.Leave(G.RowsClause);
    return clause;
}

std::unique_ptr<TFirebirdSQLForUpdateClause> FBTreeBuilder::ForUpdateClause()
{
    R.Enter(G.ForUpdateClause);
    auto clause = std::make_unique<TFirebirdSQLForUpdateClause>(C);
    R.Skip(2);
    if (R.Decision() == 1) {
        R.Skip();
        clause->Add(ObjectColumn());
        while (R.Decision() == 1) {
            R.Skip();
            clause->Add(ObjectColumn());
        }
    }
    R.Leave(G.ForUpdateClause);
    return clause;
}

// --- Names ---

std::unique_ptr<TastTokenIdentifier> FBTreeBuilder::Identifier()
{
    R.Enter(G.Identifier);
    std::unique_ptr<TastTokenIdentifier> name;
    switch (R.Decision()) {
    case 0: {
        QString text = R.TokenText();
        TvqBaseSyntaxProvider *provider = FSQLContext ? FSQLContext->SyntaxProvider() : nullptr;
        const bool valid = provider && !text.isEmpty() && provider->IsIdentifierAcceptable(text);
        name = TastTokenIdentifier::CreateWithKnownQuoting(C, std::move(text), valid);
        break;
    }
    case 1:
        name = TastTokenIdentifier::CreateWithName(
            C, UnquoteIdentifier(R.TokenText(), QStringLiteral("\""), QStringLiteral("\"")), true);
        break;
    default:
        // Keywords standing as names keep the query's case.
        R.Decision();
        name = TastTokenIdentifier::CreateWithName(C, R.TokenText(), false);
        break;
    }
    R.Leave(G.Identifier);
    return name;
}

std::unique_ptr<TSQLQualifiedName> FBTreeBuilder::QualifiedName()
{
    R.Enter(G.QualifiedName);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    while (R.Decision() == 1) {
        name->Insert(0, Identifier());
        R.Skip();
    }
    name->Insert(0, Identifier());
    R.Leave(G.QualifiedName);
    return name;
}

std::unique_ptr<TSQLDatabaseObject> FBTreeBuilder::DatabaseObject()
{
    R.Enter(G.DatabaseObject);
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    name->Insert(0, Identifier());
    R.Leave(G.DatabaseObject);
    return name;
}

std::unique_ptr<TSQLObjectColumn> FBTreeBuilder::ObjectColumn()
{
    R.Enter(G.ObjectColumn);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    if (R.Decision() == 1) {
        name->Insert(0, Identifier());
        R.Skip();
    }
    name->Insert(0, Identifier());
    R.Leave(G.ObjectColumn);
    return name;
}

// --- FROM sources ---

std::unique_ptr<TSQLFromClause> FBTreeBuilder::FromClause()
{
    R.Enter(G.FromClause);
    auto from = std::make_unique<TSQLFromClause>(C);
    R.Skip();
    if (R.Decision() == 1)
        FromList(*from);
    R.Leave(G.FromClause);
    return from;
}

void FBTreeBuilder::FromList(TSQLFromGroup &Group)
{
    R.Enter(G.FromList);
    Group.Add(FromSource());
    while (R.Decision() == 1)
        Group.Add(JoinPart());
    R.Leave(G.FromList);
}

std::unique_ptr<TSQLFromSource> FBTreeBuilder::FromSource()
{
    R.Enter(G.FromSource);
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0: {
        R.Skip();
        auto query = std::make_unique<TSQLFromQuery>(C);
        query->Statement.reset(SubSelectStatement());
        R.Skip();
        source = std::move(query);
        break;
    }
    case 1: {
        // A parenthesised group takes no alias.
        R.Skip();
        auto group = std::make_unique<TSQLFromGroup>(C);
        FromList(*group);
        R.Skip();
        R.Leave(G.FromSource);
        return group;
    }
    case 2: {
        auto function = std::make_unique<TSQLFromFunction>(C);
        function->Name.reset(DatabaseObject());
        R.Skip();
        function->Arguments.reset(ExpressionsListOpt());
        R.Skip();
        source = std::move(function);
        break;
    }
    default: {
        auto object = std::make_unique<TSQLFromObject>(C);
        object->ObjectName.reset(DatabaseObject());
        source = std::move(object);
        break;
    }
    }
    if (R.Decision() == 1)
        source->Alias.reset(ObjectAlias());
    R.Leave(G.FromSource);
    return source;
}

std::unique_ptr<TSQLFromSource> FBTreeBuilder::JoinPart()
{
    R.Enter(G.JoinPart);
    std::unique_ptr<TSQLFromSource> source;
    if (R.Decision() == 0) {
        R.Skip();
        source = FromSource();
    } else {
        std::unique_ptr<TSQLJoinKind> kind;
        if (R.Decision() == 1) {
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
                R.Skip();
                if (R.Decision() == 1) {
                    R.Skip();
                    outer->OuterWritten = true;
                }
                kind = std::move(outer);
            }
        } else {
            auto inner = std::make_unique<TSQLJoinKindInner>(C);
            inner->InnerWritten = false;
            kind = std::move(inner);
        }
        R.Skip();
        source = FromSource();
        if (R.Decision() == 1) {
            // Joins nested before this join's own ON: the source and its joins form a group.
            auto group = std::make_unique<TSQLFromGroup>(C);
            group->Add(std::move(source));
            group->Add(JoinPart());
            while (R.Decision() == 1)
                group->Add(JoinPart());
            source = std::move(group);
        }
        source->JoinKind.reset(std::move(kind));
        R.Skip();
        source->JoinCondition.reset(ExpressionOr());
    }
    R.Leave(G.JoinPart);
    return source;
}

std::unique_ptr<TSQLAliasObjectAlias> FBTreeBuilder::ObjectAlias()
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
