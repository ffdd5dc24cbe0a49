// Tree building the InterBase family shares for the statement structure, names and the FROM sources.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/interbase/IBFamilyTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqToken.h"

// The builder takes its context from the replay, so the nodes it makes belong to the context the
// statement was parsed in.
IBFamilyTreeBuilder::IBFamilyTreeBuilder(TvqReplay &Replay)
    : R(Replay), C(Replay.Context()), FSQLContext(Replay.Context()), W(OperandRuns())
{
}

// Always leaves by exception. The English text is handed to the localizer along with the key, and
// the token tells the error where the construct stands.
void IBFamilyTreeBuilder::UnsupportedAt(const TvqToken *Token, const char *Name)
{
    throw EvqSQLError::CreateFromToken(
        GetQBLocalizer()
            ->Translate(QStringLiteral("vqQBUnsupportedConstruct"),
                        QStringLiteral("%1 is not supported by the query builder for this dialect."))
            .arg(QString::fromLatin1(Name)),
        Token);
}

// --- Statement structure ---

void IBFamilyTreeBuilder::UnionChain(TSQLSubQueryExpressions &Group)
{
    // The first member gets no operator. Each later one carries the operator written before it: in
    // A UNION ALL B, it is B that gets UNION and All.
    Group.Add(SubQuerySelectExpression());
    while (R.Decision() == 1) {
        // Operator and ALL are kept in locals because they precede the member in the replay, while
        // the node to hold them exists only after it is built.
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
}

// The list may be empty: a first decision other than 1 returns it without items.
std::unique_ptr<TSQLSelectItems> IBFamilyTreeBuilder::SelectItems()
{
    auto items = std::make_unique<TSQLSelectItems>(C);
    if (R.Decision() == 1) {
        items->Add(SelectItem());
        while (R.Decision() == 1) {
            R.Skip();
            items->Add(SelectItem());
        }
    }
    return items;
}

std::unique_ptr<TastNode> IBFamilyTreeBuilder::SelectItem()
{
    // The short way for an item whose coming events match a prepared run: they are taken together
    // and ItemOperand builds the item. Otherwise the decisions are read one by one below.
    if (R.TakeWords(W.ItemDown)) [[likely]]
        return ItemOperand();
    std::unique_ptr<TastNode> result;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        result = std::make_unique<TSQLSelectItemAllColumns>(C);
        break;
    case 1: {
        auto item = std::make_unique<TSQLSelectItemAllTableColumns>(C);
        item->ObjectName.reset(DatabaseObject());
        // The dot and star are one token, so a single Skip passes both.
        R.Skip();
        result = std::move(item);
        break;
    }
    default: {
        auto item = std::make_unique<TSQLSelectItemExpression>(C);
        item->Expression.reset(Expression());
        ItemAlias(*item);
        return item;
    }
    }
    return result;
}

void IBFamilyTreeBuilder::ItemAlias(TSQLSelectItemExpression &Item)
{
    // Two optional parts, two decisions: A alone gives 0, A B gives 1 and 0, A AS B gives 1 and 1.
    // The second is read only when there is an alias.
    if (R.Decision() == 1) {
        auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
        if (R.Decision() == 1) {
            R.Skip();
            alias->AsWritten = true;
        }
        ExpressionAlias(*alias);
        Item.Alias.reset(std::move(alias));
    }
}

void IBFamilyTreeBuilder::ExpressionAlias(TSQLAliasExpression &Alias)
{
    if (R.Decision() == 0)
        Alias.Name.reset(Identifier());
    else
        Alias.Name.reset(TastToken::CreateWithText<TastTokenString>(C, StringLiteral()));
}

QString IBFamilyTreeBuilder::StringLiteral()
{
    // Where the dialect's rule has alternatives, the replay holds a decision before the token. Its
    // value doesn't matter here, but it must be read, or the following reads would be off by one
    // event.
    if (FStringChoice)
        R.Decision();
    QString text = R.TokenText();
    return text;
}

std::unique_ptr<TSQLGroupByList> IBFamilyTreeBuilder::GroupByList()
{
    auto list = std::make_unique<TSQLGroupByList>(C);
    // Passes GROUP and BY. The grammar requires one expression, so the first is read without a
    // decision.
    R.Skip(2);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    return list;
}

std::unique_ptr<TSQLOrderByClause> IBFamilyTreeBuilder::OrderByClause()
{
    auto clause = std::make_unique<TSQLOrderByClause>(C);
    // Same shape as GroupByList: two keywords, one required item, then a decision before each
    // comma.
    R.Skip(2);
    clause->Add(OrderByItem());
    while (R.Decision() == 1) {
        R.Skip();
        clause->Add(OrderByItem());
    }
    return clause;
}

// Adds to a clause the caller has made. Without OF the clause is left as it was.
void IBFamilyTreeBuilder::ForUpdateColumns(TastNodeWithList &Clause)
{
    R.Skip(2);
    if (R.Decision() == 1) {
        R.Skip();
        Clause.Add(ObjectColumn());
        while (R.Decision() == 1) {
            R.Skip();
            Clause.Add(ObjectColumn());
        }
    }
}

// --- Names ---

std::unique_ptr<TastTokenIdentifier> IBFamilyTreeBuilder::Identifier()
{
    // An inline rule: its decision, then its token. A plain name, the commonest, is read here; the other
    // forms out of line, so that the plain one saves and restores no more than it uses.
    const int d = R.Decision();
    if (d == 0) [[likely]]
        return PlainIdentifier(FSQLContext, R.Token()->Text);
    // The decision has left the replay already, so d is handed on and must not be read again
    // there.
    return IdentifierAfterDecision(R, d, FSQLContext, C, "\"\"");
}

std::unique_ptr<TSQLQualifiedName> IBFamilyTreeBuilder::QualifiedName()
{
    auto name = std::make_unique<TSQLQualifiedName>(C);
    // Each part goes in at the front, so A.B.C ends as [C, B, A] and index 0 is always the
    // object's own name. The decision says whether a qualifier and its dot come next.
    while (R.Decision() == 1) {
        name->Insert(0, Identifier());
        R.Skip();
    }
    name->Insert(0, Identifier());
    return name;
}

std::unique_ptr<TSQLDatabaseObject> IBFamilyTreeBuilder::DatabaseObject()
{
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    name->Insert(0, Identifier());
    return name;
}

// Keeps the order of QualifiedName with at most one qualifier: T.A becomes [A, T], and a bare A
// becomes [A].
std::unique_ptr<TSQLObjectColumn> IBFamilyTreeBuilder::ObjectColumn()
{
    auto name = std::make_unique<TSQLObjectColumn>(C);
    if (R.Decision() == 1) {
        name->Insert(0, Identifier());
        R.Skip();
    }
    name->Insert(0, Identifier());
    return name;
}

// --- FROM sources ---

std::unique_ptr<TSQLFromClause> IBFamilyTreeBuilder::FromClause()
{
    auto from = std::make_unique<TSQLFromClause>(C);
    R.Skip();
    // FROM with nothing after it is accepted and gives a clause without sources.
    if (R.Decision() == 1)
        FromList(*from);
    return from;
}

// Serves both the clause itself and parenthesised groups. The first source has no join kind;
// whatever JoinPart returns carries its own link to the sources before it.
void IBFamilyTreeBuilder::FromList(TSQLFromGroup &Group)
{
    Group.Add(FromSource());
    while (R.Decision() == 1)
        Group.Add(JoinPart());
}

// Form is the decision the caller has taken: 0 for a group, 1 for a function, anything else for an
// object. The last two share the alias decision at the end; the group returns before it, since
// reading one there would consume an event of what follows.
std::unique_ptr<TSQLFromSource> IBFamilyTreeBuilder::FromSourceForm(int Form)
{
    if (Form == 0) {
        // A parenthesised group takes no alias.
        R.Skip();
        auto group = std::make_unique<TSQLFromGroup>(C);
        FromList(*group);
        R.Skip();
        return group;
    }
    std::unique_ptr<TSQLFromSource> source;
    if (Form == 1) {
        auto function = std::make_unique<TSQLFromFunction>(C);
        function->Name.reset(DatabaseObject());
        R.Skip();
        function->Arguments.reset(ExpressionsListOpt());
        R.Skip();
        source = std::move(function);
    } else {
        auto object = std::make_unique<TSQLFromObject>(C);
        object->ObjectName.reset(DatabaseObject());
        source = std::move(object);
    }
    if (R.Decision() == 1)
        source->Alias.reset(ObjectAlias());
    return source;
}

std::unique_ptr<TSQLFromSource> IBFamilyTreeBuilder::JoinPart()
{
    std::unique_ptr<TSQLFromSource> source;
    // A comma gives a source with neither join kind nor condition.
    if (R.Decision() == 0) {
        R.Skip();
        source = FromSource();
    } else {
        std::unique_ptr<TSQLJoinKind> kind;
        if (R.Decision() == 1) {
            kind = WrittenJoinKind(R, C);
        } else {
            auto inner = std::make_unique<TSQLJoinKindInner>(C);
            // JOIN without a word before it is an inner join; the flag records that INNER was not
            // in the text.
            inner->InnerWritten = false;
            kind = std::move(inner);
        }
        R.Skip();
        // Joins written before this join's ON belong to its right side. In A JOIN B JOIN C ON X ON
        // Y, the recursive call reads JOIN C ON X, and ON Y is left for the join of A. The kind is
        // set afterwards, on the source that comes back.
        source = WithNestedJoins(R, C, FromSource(), [this] { return JoinPart(); });
        source->JoinKind.reset(std::move(kind));
        R.Skip();
        source->JoinCondition.reset(ExpressionOr());
    }
    return source;
}

// Called once the caller's decision has shown that an alias exists; the decision read here
// concerns only the AS.
std::unique_ptr<TSQLAliasObjectAlias> IBFamilyTreeBuilder::ObjectAlias()
{
    auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
    if (R.Decision() == 1) {
        R.Skip();
        alias->AsWritten = true;
    }
    alias->Name.reset(Identifier());
    return alias;
}
