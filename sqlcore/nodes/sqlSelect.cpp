/*
 * Writes SELECT blocks, unions and whole sub-select statements as SQL, and manages the members of
 * a union. A union is a list that owns its members, and a member is either a select block or
 * another such list, so groups nest. Each member carries the operator that joins it to the one
 * before, and the list writes that operator between them. A statement is a list with With in front
 * and ordering and limits behind. The proxy stands in for a statement and obtains it through
 * GetStatement when it is to be written or cloned.
 */
#include "sqlcore/nodes/sqlSelect.h"

#include "sqlcore/ast/astChildrenWithItems.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/nodes/sqlCloneBindings.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlNodeStats.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelectClauses.h"

#include <utility>

using namespace Qt::StringLiterals;

// Child fields are listed here, but the union members are not: they live in FItems, so
// TSQLSubQueryExpressions handles them itself in Assign, ExtractChild, GetChildren and
// ReplaceSubSelects.
AST_DEFINE_CLASS(TSQLSubQueryExpression)
AST_DEFINE_CLASS(TSQLSubQuerySelectExpression, AST_FIELD(SelectMode), AST_FIELD(SelectItems), AST_FIELD(From),
                 AST_FIELD(Where), AST_FIELD(GroupBy), AST_FIELD(Having), AST_FIELD(Window),
                 AST_FIELD(OrderBy), AST_FIELD(TrailingClause), AST_FIELD(FetchFirst))
AST_DEFINE_CLASS(TSQLSubQueryExpressions)
AST_DEFINE_CLASS(TSQLSubSelectStatement, AST_FIELD(With), AST_FIELD(OrderBy), AST_FIELD(ResultOffset),
                 AST_FIELD(FetchFirst))
AST_DEFINE_CLASS(TSQLSelectStatement)
AST_DEFINE_ABSTRACT_CLASS(TSQLSubSelectStatementProxy)

namespace {
void Kw(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteKeyword(Text);
}

// "Order [Siblings] By" and the items, as a main clause of a SELECT block or statement.
void BuildOrderByClause(TSQLOrderByClause *OrderBy, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Callers pass the field unchecked, so an unset clause must leave no line break or space
    // behind.
    if (!OrderBy)
        return;
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
    OrderBy->BuildOrderByKeywordSQL(Builder);
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    OrderBy->BuildItemsSQL(Builder, Format, Format->OrderByFormat());
    Builder->Unindent();
}

// A clause written on its own line (or after a space) when set.
void BuildTrailing(TastNode *Clause, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!Clause)
        return;
    // The separator is written here, so the clause itself can start with its keyword.
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
    Clause->BuildSQL(Builder, Format);
}
} // namespace

// Writes the operator that stands before this member. In "a Union All b" the operator and All
// belong to b; the list never asks its first member for one.
void TSQLSubQueryExpression::BuildUnionOperatorSQL(TSQLBuilder *Builder)
{
    Builder->WriteKeyword(UnionOperator);
    if (All) {
        Builder->Space(3);
        Kw(Builder, u"All"_s);
    }
}

QString TSQLSubQueryExpression::GetUnionOperatorSQL(TSQLBuilder *Builder)
{
    // Starts the builder afresh, so do not pass one that is in the middle of writing another
    // statement.
    Builder->Reset();
    try {
        BuildUnionOperatorSQL(Builder);
    } catch (...) {
        // Flush is called on the failing path too, as Reset and Flush form a pair; the exception
        // then goes on to the caller.
        Builder->Flush();
        throw;
    }
    Builder->Flush();
    return Builder->GetText();
}

void TSQLSubQueryExpression::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLSubQueryExpression *>(Source)) {
        UnionOperator = Src->UnionOperator;
        All = Src->All;
    }
}

bool TSQLSubQueryExpression::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLSubQueryExpression &>(Other);
    // Operators compare without regard to case, so "UNION" and "union" count as the same value.
    return inherited::SameValues(Other) && UnionOperator.compare(O.UnionOperator, Qt::CaseInsensitive) == 0 &&
           All == O.All;
}

// ---------------------------------------------------------------------------------------------------

const std::shared_ptr<TvqMetadataFieldsList> &TSQLSubQuerySelectExpression::MakeResultFields() const
{
    // Makes a new list on every call and replaces the stored one. Whoever shares the old list
    // keeps it alive; nothing is merged from it.
    FResultFields = std::make_shared<TvqMetadataFieldsList>(nullptr, Context());
    return FResultFields;
}

TvqMetadataFieldsList *TSQLSubQuerySelectExpression::NewResultFields()
{
    // The raw pointer lives only as long as some shared owner does. The next call here or to
    // MakeResultFields drops the block's own hold on this list.
    return MakeResultFields().get();
}

void TSQLSubQuerySelectExpression::BuildSelectSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Select"_s);
    Builder->Indent(Format->IndentInPart());
    BuildSelectModeSQL(Builder, Format);
    // The break comes after the mode, so "Select Distinct" stays on one line. BuildSelectItemsSQL
    // tests the same setting the other way round and writes a space when there is no break; change
    // the two together.
    if (Format->NewLineAfterPartKeywords())
        Builder->NewLine();
    BuildSelectItemsSQL(Builder, Format);
    Builder->Unindent();
}

void TSQLSubQuerySelectExpression::BuildSelectModeSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!SelectMode)
        return;
    // The space belongs to the mode and is written just when there is one.
    Builder->Space(3);
    SelectMode->BuildSQL(Builder, Format);
}

void TSQLSubQuerySelectExpression::BuildSelectItemsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // An empty list returns before the space, so none is left hanging after the keyword.
    if (!SelectItems || SelectItems->GetCount() == 0)
        return;
    if (!Format->NewLineAfterPartKeywords())
        Builder->Space(3);
    SelectItems->BuildItemsSQL(Builder, Format, Format->SelectListFormat());
}

void TSQLSubQuerySelectExpression::BuildFromSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!From)
        return;
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 0);
    Kw(Builder, u"From"_s);
    // As in the clauses that follow, the indent opens after the keyword and before the possible
    // break, so the keyword stays at the outer level and its content moves in.
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    From->BuildSQL(Builder, Format);
    Builder->Unindent();
}

void TSQLSubQuerySelectExpression::BuildWhereSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!Where)
        return;
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 0);
    Kw(Builder, u"Where"_s);
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    // The condition is laid out with the settings for WHERE; BuildHavingSQL does the same with
    // those for HAVING, so the two can look different.
    Where->BuildConditionSQL(Builder, Format, Format->WhereFormat(), 0, false);
    Builder->Unindent();
}

void TSQLSubQuerySelectExpression::BuildGroupBySQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!GroupBy)
        return;
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
    // The keywords come from the list class, which is also where a caller outside this block can
    // get them.
    TSQLGroupByList::BuildGroupByKeywordSQL(Builder);
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    GroupBy->BuildSQL(Builder, Format);
    Builder->Unindent();
}

void TSQLSubQuerySelectExpression::BuildHavingSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!Having)
        return;
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
    Kw(Builder, u"Having"_s);
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    Having->BuildConditionSQL(Builder, Format, Format->HavingFormat(), 0, false);
    Builder->Unindent();
}

void TSQLSubQuerySelectExpression::BuildWindowSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!Window)
        return;
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
    TSQLWindowClause::BuildWindowKeywordSQL(Builder);
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    Window->BuildItemsSQL(Builder, Format, Format->WindowFormat());
    Builder->Unindent();
}

void TSQLSubQuerySelectExpression::BuildOrderBySQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // This is the ordering of one block. The statement has an OrderBy of its own, written by the
    // same helper after all members.
    BuildOrderByClause(OrderBy, Builder, Format);
}

void TSQLSubQuerySelectExpression::BuildTrailingClauseSQL(TSQLBuilder *Builder,
                                                          TSQLBuilderSelectFormat *Format)
{
    BuildTrailing(TrailingClause, Builder, Format);
}

void TSQLSubQuerySelectExpression::BuildFetchFirstSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildTrailing(FetchFirst, Builder, Format);
}

// The order of the calls is the clause order of SQL and must be kept. Each step writes nothing
// when its clause is unset.
void TSQLSubQuerySelectExpression::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildSelectSQL(Builder, Format);
    BuildFromSQL(Builder, Format);
    BuildWhereSQL(Builder, Format);
    BuildGroupBySQL(Builder, Format);
    BuildHavingSQL(Builder, Format);
    BuildWindowSQL(Builder, Format);
    BuildOrderBySQL(Builder, Format);
    BuildTrailingClauseSQL(Builder, Format);
    BuildFetchFirstSQL(Builder, Format);
}

void TSQLSubQuerySelectExpression::Assign(const TPersistent *Source)
{
    // The scope must be open before the inherited call copies the children, and Rebind must come
    // last, when the copies are in place.
    TClonedSourcesScope Cloned;
    inherited::Assign(Source);
    Cloned.Rebind(this);
}

int TSQLSubQuerySelectExpression::CollectStats()
{
    // C++ does not fix which side of the sum runs first, so neither call may rely on the other
    // having been made.
    return CollectSelectBlockStats(this) + inherited::CollectStats();
}

// ---------------------------------------------------------------------------------------------------

void TSQLSubQueryExpressions::CheckIndex(int Index) const
{
    // Valid indexes run from 0 to size - 1, so an empty list rejects each index. The size is cast
    // to int because an unsigned comparison would turn -1 into a huge number.
    if (Index < 0 || Index >= static_cast<int>(FItems.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

TSQLSubQueryExpression *TSQLSubQueryExpressions::GetItem(int Index) const
{
    CheckIndex(Index);
    // The list keeps ownership; the pointer is good until the member is deleted, extracted or
    // replaced.
    return FItems[static_cast<std::size_t>(Index)].get();
}

int TSQLSubQueryExpressions::Add(std::unique_ptr<TSQLSubQueryExpression> Item)
{
    // The size before appending is the new member's index: with two members already there, the
    // result is 2.
    const int Index = static_cast<int>(FItems.size());
    FItems.Append(std::move(Item));
    return Index;
}

int TSQLSubQueryExpressions::Remove(TSQLSubQueryExpression *Item)
{
    for (std::size_t I = 0; I < FItems.size(); ++I) {
        if (FItems[I].get() == Item) {
            // Erasing destroys the member, so the caller's pointer is dead after a successful
            // call. Use Extract to keep the node.
            FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(I));
            return static_cast<int>(I);
        }
    }
    // Members are matched by address, and -1 means that the node is not in this list; nested
    // groups are not searched.
    return -1;
}

void TSQLSubQueryExpressions::Delete(int Index)
{
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
}

std::unique_ptr<TSQLSubQueryExpression> TSQLSubQueryExpressions::Extract(TSQLSubQueryExpression *Item)
{
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].get() == Item)
            return ExtractAt(static_cast<int>(I));
    return nullptr;
}

std::unique_ptr<TSQLSubQueryExpression> TSQLSubQueryExpressions::ExtractAt(int Index)
{
    CheckIndex(Index);
    // Ownership is moved out before the slot is erased; erasing first would destroy the node.
    std::unique_ptr<TSQLSubQueryExpression> Item = std::move(FItems[static_cast<std::size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    return Item;
}

TastOwnedNodes<TSQLSubQueryExpression> TSQLSubQueryExpressions::ExtractAll()
{
    // Leaves an empty list behind and hands over all members in their order.
    return std::exchange(FItems, TastOwnedNodes<TSQLSubQueryExpression>());
}

void TSQLSubQueryExpressions::Clear()
{
    FItems.clear();
}

// Searches depth first from left to right. For ((a Union b) Union c) it enters the group and
// returns a. Empty groups are passed over, and null means that no block was found.
TSQLSubQuerySelectExpression *TSQLSubQueryExpressions::GetFirstSelectExpression() const
{
    for (int I = 0; I < GetCount(); ++I) {
        TSQLSubQueryExpression *Item = GetItem(I);
        if (auto *Block = NodeCast<TSQLSubQuerySelectExpression>(Item))
            return Block;
        auto *Group = NodeCast<TSQLSubQueryExpressions>(Item);
        // A member that is neither a block nor a group is an error here, not something to skip.
        if (!Group)
            throw EConvertError(QStringLiteral("Invalid class typecast"));
        if (TSQLSubQuerySelectExpression *Found = Group->GetFirstSelectExpression())
            return Found;
    }
    return nullptr;
}

void TSQLSubQueryExpressions::Assign(const TPersistent *Source)
{
    TClonedSourcesScope Cloned;
    inherited::Assign(Source);
    const auto *Src = dynamic_cast<const TSQLSubQueryExpressions *>(Source);
    // With a null source, one of another class, or the list itself, the members stay as they are,
    // but Rebind still has to run for what the inherited call copied.
    if (!Src || Src == this) {
        Cloned.Rebind(this);
        return;
    }
    // All copies are made before the old members go, so a clone that throws leaves the member list
    // as it was.
    TastOwnedNodes<TSQLSubQueryExpression> Copies;
    for (int I = 0; I < Src->GetCount(); ++I)
        Copies.push_back(astClone(*Src->GetItem(I), Context()));
    Clear();
    for (auto &Copy : Copies)
        Add(std::move(Copy));
    Cloned.Rebind(this);
}

std::unique_ptr<TastNodeBase> TSQLSubQueryExpressions::ExtractChild(TastNodeBase *Child)
{
    for (auto It = FItems.begin(); It != FItems.end(); ++It)
        if (It->get() == Child) {
            // The node is taken out of its slot before the erase, which would otherwise destroy
            // it. The erase invalidates the iterator, hence the immediate return.
            std::unique_ptr<TastNodeBase> Taken(It->release());
            FItems.erase(It);
            return Taken;
        }
    // Not a union member, so it may be one of the child fields that the base class looks after.
    return inherited::ExtractChild(Child);
}

void TSQLSubQueryExpressions::GetChildren(TastNodeList &List) const
{
    astAppendChildrenWithItems(*this, List, FItems, false);
}

void TSQLSubQueryExpressions::ReplaceSubSelects(TastSubSelectLoader *Loader, const TastProxyClass &ProxyClass)
{
    inherited::ReplaceSubSelects(Loader, ProxyClass);
    // Without a sub-select class there is nothing to match the members against.
    if (!ProxyClass.SubSelectClass)
        return;
    for (auto &Item : FItems) {
        if (!Item || !Item->ClassType().InheritsFrom(*ProxyClass.SubSelectClass))
            continue;
        // The member passes out of its slot to CreateProxy, and the proxy later goes into the same
        // slot, so the order of the union does not change.
        std::unique_ptr<TastNodeBase> Statement(Item.release());
        std::unique_ptr<TastNode> Proxy =
            ProxyClass.CreateProxy(Context(), Loader, this, std::move(Statement));
        // The slot holds union members only, so the proxy must be one. The check comes before the
        // release, so that a proxy of the wrong type is still owned and freed when the exception
        // leaves.
        auto *Member = dynamic_cast<TSQLSubQueryExpression *>(Proxy.get());
        if (!Member)
            throw EConvertError(QStringLiteral("A sub-select proxy must be a union member"));
        // Member points to the same object; giving up Proxy first leaves the slot as its single
        // owner.
        Proxy.release();
        Item.reset(Member);
    }
}

void TSQLSubQueryExpressions::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    for (int I = 0; I < GetCount(); ++I) {
        TSQLSubQueryExpression *Member = GetItem(I);
        if (I > 0) {
            Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
            // The operator comes from the member that follows it, so the one stored on the first
            // member is not written.
            Member->BuildUnionOperatorSQL(Builder);
            Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        }
        // Just nested groups get brackets, as they keep the grouping: a, then a group of b and c,
        // gives "a Union All (b Union c)". Without them the text would read back as one flat
        // union.
        const bool Group = NodeCast<TSQLSubQueryExpressions>(Member) != nullptr;
        if (Group)
            Builder->WriteSymbol(QStringLiteral("("));
        Member->BuildSQL(Builder, Format);
        if (Group)
            Builder->WriteSymbol(QStringLiteral(")"));
    }
}

// ---------------------------------------------------------------------------------------------------

void TSQLSubSelectStatement::BuildWithSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!With)
        return;
    With->BuildSQL(Builder, Format);
    // With stands in front of the queries, so its separator follows it instead of preceding it.
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
}

void TSQLSubSelectStatement::BuildQueriesSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The class name is needed: a plain DoBuildSQL call would reach this class's own version,
    // which calls this method again without end.
    TSQLSubQueryExpressions::DoBuildSQL(Builder, Format);
}

void TSQLSubSelectStatement::BuildOrderBySQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Applies to the result of the whole union, and so comes after the last member.
    BuildOrderByClause(OrderBy, Builder, Format);
}

void TSQLSubSelectStatement::BuildResultOffsetSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildTrailing(ResultOffset, Builder, Format);
}

void TSQLSubSelectStatement::BuildFetchFirstSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildTrailing(FetchFirst, Builder, Format);
}

// With, the members, then ordering, offset and fetch: this is the order SQL requires, and unset
// parts write nothing.
void TSQLSubSelectStatement::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildWithSQL(Builder, Format);
    BuildQueriesSQL(Builder, Format);
    BuildOrderBySQL(Builder, Format);
    BuildResultOffsetSQL(Builder, Format);
    BuildFetchFirstSQL(Builder, Format);
}

void TSQLSubSelectStatement::GetStatsChildren(TastNodeList &List) const
{
    // Remembers where this node's children start, since the list may already hold others. With 3
    // entries present, With is moved to index 3, ahead of its siblings but behind the earlier
    // entries.
    const qsizetype First = List.size();
    GetChildren(List);
    // With goes back in only if it was found and removed, so it cannot end up in the list twice.
    if (With && List.removeOne(With.get()))
        List.insert(First, With.get());
}

// ---------------------------------------------------------------------------------------------------

bool TSQLSubSelectStatementProxy::BuildSQLUnframed(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The statement belongs to this call and is destroyed when it returns, so nothing may keep a
    // pointer into it.
    std::unique_ptr<TSQLSubSelectStatement> Statement = GetStatement(Context());
    if (Statement)
        Statement->BuildSQL(Builder, Format);
    // True is returned even when there was no statement and nothing was written.
    return true;
}

std::unique_ptr<TastNodeBase> TSQLSubSelectStatementProxy::Clone(TastContextBase *Context) const
{
    // The copy is the real statement, made for the given context, not a second proxy. It is null
    // when GetStatement yields none.
    return GetStatement(Context);
}

void TSQLSubSelectStatementProxy::Assign(const TPersistent *Source)
{
    Q_UNUSED(Source);
    // Copying into a proxy always fails; Clone is the way to get a copy out of one.
    throw Exception(QStringLiteral("Assign can't be called with TSQLSubSelectStatementProxy"));
}

int TSQLSubSelectStatementProxy::Add(std::unique_ptr<TSQLSubQueryExpression> Item)
{
    Q_UNUSED(Item);
    // Item was passed by value, so the node is destroyed as the exception leaves and the caller
    // does not get it back.
    throw Exception(QStringLiteral("Add can't be called with TSQLSubSelectStatementProxy"));
}
