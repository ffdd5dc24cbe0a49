// Tree building for the statement structure, the SELECT block, names and the FROM sources.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/postgresql/PGSQLGrammar.h"
#include "dialects/postgresql/PGSQLNodes.h"
#include "dialects/postgresql/PGSQLTreeBuilder.h"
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

#include <limits>

// The methods below read one recorded parse from R, front to back: Enter and Leave bracket a rule,
// Decision yields a branch number, Skip and Token pass tokens. Their calls must follow the
// grammar's order exactly. A missing, extra or swapped call shifts what later calls read,
// including calls in other methods.
PGSQLTreeBuilder::PGSQLTreeBuilder(TvqReplay &Replay)
    : R(Replay), C(Replay.Context()), FSQLContext(Replay.Context()), G(PgSQLGrammar()), W(OperandRuns())
{
}

// Throws in place of returning, and callers depend on that: they use a pointer right after the
// null test that leads here. Token marks where the error points and may be null when the caller
// has no token at hand.
void PGSQLTreeBuilder::UnsupportedAt(const TvqToken *Token, const char *Name)
{
    throw EvqSQLError::CreateFromToken(
        GetQBLocalizer()
            ->Translate(QStringLiteral("vqQBUnsupportedConstruct"),
                        QStringLiteral("%1 is not supported by the query builder for this dialect."))
            .arg(QString::fromLatin1(Name)),
        Token);
}

// --- Statement structure ---

std::unique_ptr<TSQLSelectStatement> PGSQLTreeBuilder::SelectStatement()
{
    R.Enter(G.SelectStatement);
    auto statement = std::make_unique<TSQLSelectStatement>(C);
    // WITH is read only here; SubSelectStatement has no such step, so the two methods are
    // otherwise parallel but not interchangeable.
    if (R.Decision() == 1)
        statement->With.reset(WithClause());
    UnionChain(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    LimitAndOffset(*statement);
    // An optional closing token is consumed but leaves no trace in the tree. It still has to be
    // passed, or Leave would meet it instead of the rule's end.
    if (R.Decision() == 1)
        R.Skip();
    R.Leave(G.SelectStatement);
    return statement;
}

std::unique_ptr<TSQLWithClause> PGSQLTreeBuilder::WithClause()
{
    R.Enter(G.WithClause);
    auto with = std::make_unique<TSQLWithClause>(C);
    R.Skip();
    if (R.Decision() == 1) {
        R.Skip();
        // The modifier is stored with fixed spelling, so the letter case used in the query is not
        // carried over.
        with->Modifier.reset(TastToken::CreateWithText<TastTokenKeyword>(C, QStringLiteral("Recursive")));
    }
    // The loop condition reads the decision first and skips the comma only when another item
    // follows. Because && short-circuits, nothing is skipped after the last item.
    do
        with->Add(WithClauseItem());
    while (R.Decision() == 1 && (R.Skip(), true));
    R.Leave(G.WithClause);
    return with;
}

std::unique_ptr<TSQLWithClauseItem> PGSQLTreeBuilder::WithClauseItem()
{
    R.Enter(G.WithClauseItem);
    auto item = std::make_unique<TSQLWithClauseItem>(C);
    // For t(a, b) AS (SELECT 1, 2) the name is t, the optional list holds a and b without their
    // parentheses, and Skip(2) then passes AS and the opening parenthesis before the statement.
    item->Name.reset(Identifier());
    if (R.Decision() == 1) {
        R.Skip();
        item->ColumnList.reset(AliasExpressionsList());
        R.Skip();
    }
    R.Skip(2);
    item->Statement.reset(SubSelectStatement());
    R.Skip();
    R.Leave(G.WithClauseItem);
    return item;
}

// Reads only the names and the commas between them. The parentheses around the list belong to the
// callers, WithClauseItem and FromSource, which skip them on both sides.
std::unique_ptr<TastAliasExpressionsList> PGSQLTreeBuilder::AliasExpressionsList()
{
    R.Enter(G.AliasExpressionsList);
    auto list = std::make_unique<TastAliasExpressionsList>(C);
    do {
        auto alias = std::make_unique<TSQLAliasExpression>(C);
        alias->Name.reset(Identifier());
        list->Add(std::move(alias));
    } while (R.Decision() == 1 && (R.Skip(), true));
    R.Leave(G.AliasExpressionsList);
    return list;
}

std::unique_ptr<TSQLSubSelectStatement> PGSQLTreeBuilder::SubSelectStatement()
{
    R.Enter(G.SubSelectStatement);
    auto statement = std::make_unique<TSQLSubSelectStatement>(C);
    // The statement is itself the group that UnionChain fills, so the operands become its direct
    // members and ORDER BY, LIMIT and OFFSET apply to the whole chain.
    UnionChain(*statement);
    if (R.Decision() == 1)
        statement->OrderBy.reset(OrderByClause());
    LimitAndOffset(*statement);
    R.Leave(G.SubSelectStatement);
    return statement;
}

void PGSQLTreeBuilder::LimitAndOffset(TSQLSubSelectStatement &Statement)
{
    // Present when the context's provider is the PostgreSQL one; elsewhere there is no place for LIMIT
    // and OFFSET, and they are refused rather than dropped. Made only for a statement that has one.
    auto extenderFor = [&Statement, this](const TvqToken *Keyword, const char *Clause) {
        auto *extender = NodeCast<TPgSQLSubSelectStatementExtender>(Statement.Extender());
        if (!extender)
            UnsupportedAt(Keyword, Clause);
        return extender;
    };
    // Reads the next token as an unsigned number. The conversion fails for text beyond 64 bits,
    // and the second test applies the clause's own ceiling, so both cases end in the same error,
    // placed at the number.
    auto number = [this](std::uint64_t Largest, const char *Clause) {
        TvqToken *token = R.Token();
        bool ok = false;
        const std::uint64_t value = token->Text.toULongLong(&ok);
        if (!ok || value > Largest)
            throw EvqSQLError::CreateFromToken(
                GetQBLocalizer()
                    ->Translate(QStringLiteral("vqQBBadLimitNumberOf"),
                                QStringLiteral("The number is too large for %1."))
                    .arg(QString::fromLatin1(Clause)),
                token);
        return value;
    };
    if (R.Decision() == 1) {
        R.Enter(G.Limit);
        // The keyword token is kept so that a refusal for a missing extender points at the clause,
        // not at its number.
        const TvqToken *keyword = R.Token();
        auto limit = std::make_unique<TSQLLimit>(C);
        // The number is read before the extender is looked up, so an oversized number is reported
        // ahead of an unsupported LIMIT. 18446744073709551615 is still accepted; one more is
        // refused.
        limit->Count = number(std::numeric_limits<std::uint64_t>::max(), "LIMIT");
        extenderFor(keyword, "LIMIT")->LimitPart.reset(std::move(limit));
        R.Leave(G.Limit);
    }
    if (R.Decision() == 1) {
        R.Enter(G.Offset);
        const TvqToken *keyword = R.Token();
        auto offset = std::make_unique<TSQLOffset>(C);
        // The ceiling passed to number() makes the narrowing cast lossless: 2147483647 is kept as
        // it is, while 2147483648 throws before the cast.
        offset->Offset =
            static_cast<std::int32_t>(number(std::numeric_limits<std::int32_t>::max(), "OFFSET"));
        extenderFor(keyword, "OFFSET")->OffsetPart.reset(std::move(offset));
        R.Leave(G.Offset);
    }
}

void PGSQLTreeBuilder::UnionChain(TSQLSubQueryExpressions &Group)
{
    // Builds a flat list in which the operator belongs to its right-hand operand. SELECT 1 UNION
    // ALL SELECT 2 gives two members: the first has no operator set, the second has UNION and All
    // = true.
    R.Enter(G.UnionChain);
    Group.Add(UnionOperand());
    while (R.Decision() == 1) {
        // This second decision tells which operator was matched. Its value is dropped because the
        // keyword's text is used instead, but it must be read to reach the token.
        R.Decision();
        // The set-operator keyword keeps its text as written.
        const QString op = R.TokenText();
        bool all = false;
        if (R.Decision() == 1) {
            R.Skip();
            all = true;
        }
        std::unique_ptr<TSQLSubQueryExpression> member = UnionOperand();
        member->UnionOperator = op;
        member->All = all;
        Group.Add(std::move(member));
    }
    R.Leave(G.UnionChain);
}

std::unique_ptr<TSQLSubQueryExpression> PGSQLTreeBuilder::UnionOperand()
{
    // QueryTermBody gets one reader for a SELECT block and one for a nested chain. The latter
    // calls UnionChain again, so operands can nest and recursion depth follows the query.
    std::unique_ptr<TSQLSubQueryExpression> member = QueryTermBody(
        R, C, [this] { return SubQuerySelectExpression(); },
        [this](TSQLSubQueryExpressions &Group) { UnionChain(Group); });
    return member;
}

std::unique_ptr<TSQLSubQuerySelectExpression> PGSQLTreeBuilder::SubQuerySelectExpression()
{
    // The clauses are read in their written order, and each optional one has its own decision,
    // which is consumed even when the clause is absent. An absent clause leaves its member unset.
    auto block = std::make_unique<TSQLSubQuerySelectExpression>(C);
    R.Skip();
    if (R.Decision() == 1) {
        // 0 is ALL and anything else is DISTINCT. With neither written, SelectMode stays unset, so
        // a plain SELECT remains distinguishable from SELECT ALL.
        if (R.Decision() == 0)
            block->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeAll>(C));
        else
            block->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
        R.Skip();
    }
    block->SelectItems.reset(SelectItems());
    if (R.Decision() == 1) {
        // The clause is read in full before the extender is tested. By then no keyword token is
        // held, hence the null position in the error.
        std::unique_ptr<TastNode> into = SelectIntoClause();
        auto *extender = NodeCast<TPgSQLSubQuerySelectExpressionExtender>(block->Extender());
        if (!extender)
            UnsupportedAt(nullptr, "INTO");
        // The downcast is unchecked and holds because SelectIntoClause creates exactly this node
        // type. Changing what that method returns would break it. The release hands ownership
        // straight to the new pointer.
        extender->IntoClause.reset(
            std::unique_ptr<TPgSQLSelectIntoClause>(static_cast<TPgSQLSelectIntoClause *>(into.release())));
    }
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
    if (R.Decision() == 1) {
        R.Skip();
        block->Window.reset(WindowClause());
    }
    return block;
}

std::unique_ptr<TSQLSelectItems> PGSQLTreeBuilder::SelectItems()
{
    auto items = std::make_unique<TSQLSelectItems>(C);
    // The list may be empty: PostgreSQL accepts SELECT FROM t, and then the first decision is not
    // 1 and an empty list is returned, not null.
    if (R.Decision() == 1) {
        items->Add(SelectItem());
        while (R.Decision() == 1) {
            R.Skip();
            items->Add(SelectItem());
        }
    }
    return items;
}

std::unique_ptr<TastNode> PGSQLTreeBuilder::SelectItem()
{
    // Shortcut for the likely case: when the recorded words match the ItemDown run they are taken
    // together and ItemOperand builds the item. Otherwise the rule is entered and read step by
    // step.
    if (R.TakeWords(W.ItemDown)) [[likely]]
        return ItemOperand();
    R.Enter(G.SelectItem);
    std::unique_ptr<TastNode> result;
    // 0 is a bare star, 1 is a star qualified by a table name, and the rest are expressions with
    // an optional alias.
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
        item->Expression.reset(ExpressionOr());
        ItemAlias(*item);
        // Returns without reaching the Leave below, because ItemAlias has already closed the rule.
        // Leaving it twice would put the replay out of step.
        return item;
    }
    }
    R.Leave(G.SelectItem);
    return result;
}

// Reads the optional alias and also closes the SelectItem rule, whether or not an alias is
// present. The caller must have entered that rule and must not leave it again. For price AS p
// AsWritten is set; for price p it is not touched.
void PGSQLTreeBuilder::ItemAlias(TSQLSelectItemExpression &Item)
{
    if (R.Decision() == 1) {
        auto alias = std::make_unique<TSQLAliasExpressionAlias>(C);
        if (R.Decision() == 1) {
            R.Skip();
            alias->AsWritten = true;
        }
        alias->Name.reset(Identifier());
        Item.Alias.reset(std::move(alias));
    }
    R.Leave(G.SelectItem);
}

std::unique_ptr<TastNode> PGSQLTreeBuilder::SelectIntoClause()
{
    R.Enter(G.SelectIntoClause);
    auto into = std::make_unique<TPgSQLSelectIntoClause>(C);
    R.Skip();
    if (R.Decision() == 1) {
        // Tells which spelling of the word was used. Both mean the same, so the value is dropped
        // and only the Temporary flag is kept.
        R.Decision();
        R.Skip();
        into->Temporary = true;
    }
    // An optional word before the name, TABLE in PostgreSQL's syntax, is passed over and not
    // recorded.
    if (R.Decision() == 1)
        R.Skip();
    into->TableName.reset(QualifiedName());
    R.Leave(G.SelectIntoClause);
    return into;
}

std::unique_ptr<TSQLGroupByList> PGSQLTreeBuilder::GroupByList()
{
    auto list = std::make_unique<TSQLGroupByList>(C);
    // Passes GROUP and BY. At least one expression follows, so the first is read without asking
    // for a decision.
    R.Skip(2);
    list->Add(ExpressionOr());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(ExpressionOr());
    }
    return list;
}

std::unique_ptr<TSQLOrderByClause> PGSQLTreeBuilder::OrderByClause()
{
    auto clause = std::make_unique<TSQLOrderByClause>(C);
    // This method passes ORDER and BY itself, so callers must not skip them first. Statements and
    // window specifications both rely on this.
    R.Skip(2);
    clause->Add(OrderByItem());
    while (R.Decision() == 1) {
        R.Skip();
        clause->Add(OrderByItem());
    }
    return clause;
}

std::unique_ptr<TSQLOrderByItem> PGSQLTreeBuilder::OrderByItem()
{
    auto item = std::make_unique<TSQLOrderByItem>(C);
    item->Expression.reset(ExpressionOr());
    if (R.Decision() == 1) {
        // The outer decision says that a direction was written, the inner one which. Only DESC
        // sets the flag, so a written ASC gives the same node as no direction.
        item->Descending = R.Decision() == 1;
        R.Skip();
    }
    if (R.Decision() == 1) {
        R.Skip();
        // The recorded choice 0 or 1 is stored as 1 or 2, so a written NULLS order is never stored
        // as 0.
        item->NullsOrder = static_cast<std::uint8_t>(R.Decision() + 1);
        R.Skip();
    }
    return item;
}

// --- Names ---

std::unique_ptr<TastTokenIdentifier> PGSQLTreeBuilder::Identifier()
{
    // A plain name, the commonest, is read in one check of its four events; the other forms out of line,
    // so that the plain one saves and restores no more than it uses.
    if (const TvqToken *token = R.TakeLoneToken(G.Identifier, 0))
        return PlainIdentifier(FSQLContext, token->Text);
    // Given the same Identifier rule, so this fallback reads the name from the rule's beginning.
    return QuotedOrKeywordIdentifier(R, G.Identifier, FSQLContext, C, "\"\"");
}

std::unique_ptr<TSQLQualifiedName> PGSQLTreeBuilder::QualifiedName()
{
    auto name = std::make_unique<TSQLQualifiedName>(C);
    // Inserting at index 0 stores the parts in reverse: a.b.c becomes c, b, a, so the object's own
    // name is at index 0 however many qualifiers precede it.
    name->Insert(0, Identifier());
    while (R.Decision() == 1) {
        R.Skip();
        name->Insert(0, Identifier());
    }
    return name;
}

namespace {

// The parts of a table name, read from the left as the grammar nests them: at each of the Depth parts
// still allowed, a name and maybe a dot and more parts, or a part left out (an empty name) and a dot.
void ObjectParts(TvqReplay &R, TastContextBase *C, TSQLQualifiedName &Name, int Depth,
                 const TReaderRef<std::unique_ptr<TastTokenIdentifier>()> &ReadName)
{
    for (; Depth > 1; --Depth) {
        // With Depth 4, db..t reads db and its dot, then an empty part and its dot, then t with no
        // dot, which returns. The result from index 0 is t, empty, db.
        if (R.Decision() == 0) {
            Name.Insert(0, ReadName());
            if (R.Decision() == 0)
                return;
        } else {
            // The empty name holds the place of the omitted part; without it, the qualifiers to
            // its left would move one level closer to the object.
            Name.Insert(0, TastTokenIdentifier::CreateWithName(C, QString(), false));
        }
        R.Skip();
    }
    // Reached when the earlier parts have used up the depth, as for d in a.b.c.d. No dot can
    // follow, so no decision is read.
    Name.Insert(0, ReadName());
}

// The parts of a column name, as ObjectParts; the last two parts are names, so after a part left out
// two parts at least follow (TwoAtLeast), and no choice is written where a part cannot be left out.
void ColumnParts(TvqReplay &R, TastContextBase *C, TSQLQualifiedName &Name, int Parts, bool TwoAtLeast,
                 const TReaderRef<std::unique_ptr<TastTokenIdentifier>()> &ReadName)
{
    // End of the recursion: one name is left, or exactly two joined by a compulsory dot. There is
    // nothing to choose, so no decision is read.
    if (Parts == (TwoAtLeast ? 2 : 1)) {
        Name.Insert(0, ReadName());
        if (TwoAtLeast) {
            R.Skip();
            Name.Insert(0, ReadName());
        }
        return;
    }
    // The size test must come first: with two parts left none can be omitted and no decision was
    // recorded. For db..t.c, the 5-part call reads db, the 4-part call an empty part, the 3-part
    // call t and the 2-part call c.
    if (Parts - 1 >= 2 && R.Decision() == 1) {
        Name.Insert(0, TastTokenIdentifier::CreateWithName(C, QString(), false));
        R.Skip();
        ColumnParts(R, C, Name, Parts - 1, true, ReadName);
        return;
    }
    Name.Insert(0, ReadName());
    // After an omitted part the dot is compulsory, so TwoAtLeast short-circuits the decision. The
    // next call passes false because this name has already met one of the two required parts.
    if (TwoAtLeast || R.Decision() == 1) {
        R.Skip();
        ColumnParts(R, C, Name, Parts - 1, false, ReadName);
    }
}

} // namespace

std::unique_ptr<TSQLDatabaseObject> PGSQLTreeBuilder::DatabaseObject()
{
    R.Enter(G.DatabaseObject);
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    ObjectParts(R, C, *name, 4, [this] { return Identifier(); });
    R.Leave(G.DatabaseObject);
    return name;
}

std::unique_ptr<TSQLObjectColumn> PGSQLTreeBuilder::ObjectColumn()
{
    auto name = std::make_unique<TSQLObjectColumn>(C);
    // One part more than the 4 of DatabaseObject, for the column itself.
    ColumnParts(R, C, *name, 5, false, [this] { return Identifier(); });
    return name;
}

void PGSQLTreeBuilder::ColumnPartsAfterFirst(TSQLObjectColumn &Name)
{
    // For a caller that has already put the first part in Name. The dot is passed here and 4 of
    // ObjectColumn's 5 parts remain; their insertion at index 0 moves the first part up to its
    // place.
    R.Skip();
    ColumnParts(R, C, Name, 4, false, [this] { return Identifier(); });
}

// --- FROM sources ---

std::unique_ptr<TSQLFromClause> PGSQLTreeBuilder::FromClause()
{
    auto from = std::make_unique<TSQLFromClause>(C);
    R.Skip();
    // A clause without sources yields an empty node, not null.
    if (R.Decision() == 1)
        FromGroup(*from);
    return from;
}

void PGSQLTreeBuilder::FromGroup(TSQLFromGroup &Group)
{
    // The sources form one flat list, with each join stored on its right-hand source. In a, b JOIN
    // c ON x the members are a, b and c, and only c has a join kind and condition.
    Group.Add(FromSource());
    while (R.Decision() == 1)
        Group.Add(JoinedSource());
}

std::unique_ptr<TSQLFromSource> PGSQLTreeBuilder::FromSource()
{
    R.Enter(G.FromSource);
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0:
        R.Skip();
        if (R.Decision() == 0) {
            // A parenthesised group takes no alias.
            auto group = std::make_unique<TSQLFromGroup>(C);
            FromGroup(*group);
            R.Skip();
            R.Leave(G.FromSource);
            return group;
        } else {
            auto query = std::make_unique<TSQLFromQuery>(C);
            query->Statement.reset(SubSelectStatement());
            R.Skip();
            // A derived table's alias may name its columns: (SELECT ...) q(a, b).
            if (R.Decision() == 1) {
                query->Alias.reset(ObjectAlias());
                // Read only inside the alias branch: column names cannot appear without an alias,
                // so no decision exists for them otherwise.
                if (R.Decision() == 1) {
                    R.Skip();
                    // The list is a temporary destroyed at the end of this statement, so the names
                    // have to be taken over during the call.
                    SetSourceColumnAliases(C, *query, *AliasExpressionsList());
                    R.Skip();
                }
            }
            R.Leave(G.FromSource);
            return query;
        }
    default: {
        // Tables and functions begin alike, so the name is read first and moved into whichever
        // node the next decision selects: an argument list makes it a function, otherwise it is an
        // object.
        std::unique_ptr<TSQLDatabaseObject> name = DatabaseObject();
        if (R.Decision() == 1) {
            auto function = std::make_unique<TSQLFromFunction>(C);
            function->Name.reset(std::move(name));
            R.Skip();
            function->Arguments.reset(ExpressionsList());
            R.Skip();
            source = std::move(function);
        } else {
            auto object = std::make_unique<TSQLFromObject>(C);
            object->ObjectName.reset(std::move(name));
            source = std::move(object);
        }
        break;
    }
    }
    // Shared by tables and functions. The parenthesised forms returned earlier, having handled
    // their own alias and Leave.
    if (R.Decision() == 1)
        source->Alias.reset(ObjectAlias());
    R.Leave(G.FromSource);
    return source;
}

std::unique_ptr<TSQLFromSource> PGSQLTreeBuilder::JoinedSource()
{
    std::unique_ptr<TSQLFromSource> source;
    switch (R.Decision()) {
    case 0:
        // A comma sets no JoinKind, which keeps a, b distinct from a CROSS JOIN b.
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
        // Up to three decisions in a row: whether a kind is written, whether it is INNER or an
        // outer join, and which side. The kind is held until the source exists to receive it.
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
            // A bare JOIN is an inner join too; the flag records that the word was absent.
            inner->InnerWritten = false;
            kind = std::move(inner);
        }
        R.Skip();
        source = FromSource();
        if (R.Decision() == 1) {
            // Joins nested before this join's own ON: the source and its joins form a group.
            auto group = std::make_unique<TSQLFromGroup>(C);
            // For a JOIN b JOIN c ON x ON y, b is wrapped with c, which takes ON x. The group then
            // becomes the right-hand side of the outer join and takes ON y.
            group->Add(std::move(source));
            group->Add(JoinedSource());
            while (R.Decision() == 1)
                group->Add(JoinedSource());
            source = std::move(group);
        }
        // Must follow the wrapping above, so that the kind and condition land on the group and not
        // on its first source.
        source->JoinKind.reset(std::move(kind));
        R.Skip();
        source->JoinCondition.reset(ExpressionOr());
        break;
    }
    }
    return source;
}

std::unique_ptr<TSQLAliasObjectAlias> PGSQLTreeBuilder::ObjectAlias()
{
    auto alias = std::make_unique<TSQLAliasObjectAlias>(C);
    if (R.Decision() == 1) {
        R.Skip();
        alias->AsWritten = true;
    }
    // The name is compulsory here: callers consume the decision on whether an alias exists before
    // calling.
    alias->Name.reset(Identifier());
    return alias;
}
