/*
 * Renders on demand and keeps no text: GetSQL picks the node of the target part and writes it with
 * the inner text builder. Events of the query builder and option changes of the inner builder end
 * in DoSQLUpdated, which only tells the listener to read again. The constructor leaves the inner
 * builder null, so Init must run before any option is used or any text is read.
 */
#include "builder/model/vqBaseSQLBuilder.h"

#include "builder/model/vqBuilderRoutines.h"
#include "builder/model/vqEventHook.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"

TvqBaseSQLBuilder::TvqBaseSQLBuilder() : FFreeNotification(std::make_unique<TvqNotificationEvent>()) {}

TvqBaseSQLBuilder::~TvqBaseSQLBuilder()
{
    try {
        // Does nothing when BeforeDestruction has already run, as FFreeNotified is then set.
        BeforeDestruction();
    } catch (...) {
        // A listener that fails while the component goes cannot be told; it has been detached anyway.
    }
}

void TvqBaseSQLBuilder::Init()
{
    // CreateSQLBuilder is pure virtual here, so Init has to be called from the concrete class's
    // constructor, not from this class's own.
    FSQLBuilder = CreateSQLBuilder();
    FSQLBuilder->ChangeEvent()->AddMethod<&TvqBaseSQLBuilder::InnerBuilderChanged>(this);
    // The handler is looked up at each call, so one assigned after Init still works, and the
    // listener gets this component as sender instead of the inner builder.
    FSQLBuilder->OnBeginBuildSQLForNode = [this](TObject *, TastNode *Node) {
        if (OnBeginBuildSQLForNode)
            OnBeginBuildSQLForNode(this, Node);
    };
    FSQLBuilder->OnEndBuildSQLForNode = [this](TObject *, TastNode *Node) {
        if (OnEndBuildSQLForNode)
            OnEndBuildSQLForNode(this, Node);
    };
}

void TvqBaseSQLBuilder::BeforeDestruction()
{
    if (FFreeNotified)
        return;
    // Set before anything is notified, so a listener that leads back here does not start the
    // teardown again.
    FFreeNotified = true;
    SetQueryBuilder(nullptr);
    if (FSQLBuilder)
        FSQLBuilder->ChangeEvent()->RemoveMethod<&TvqBaseSQLBuilder::InnerBuilderChanged>(this);
    FFreeNotification->Notify(this);
    // Listeners of the inner builder (a transformer) learn that it goes too.
    if (FSQLBuilder)
        FSQLBuilder->NotifyFree();
}

void TvqBaseSQLBuilder::Assign(const TPersistent *Source)
{
    if (auto *Other = dynamic_cast<const TvqBaseSQLBuilder *>(Source)) {
        // Written straight to the field, so the new target by itself raises no OnSQLUpdated.
        FTargetQueryPart = Other->FTargetQueryPart;
        FSQLBuilder->Assign(Other->FSQLBuilder.get());
        return;
    }
    TPersistent::Assign(Source);
}

QString TvqBaseSQLBuilder::GetSQL()
{
    if (!FQueryBuilder)
        return QString();
    // This text comes from the query builder itself; the formatting options held here play no part
    // in it.
    if (FQueryBuilder->Sleeping())
        return FQueryBuilder->GetSQL();
    // The whole query is borrowed from the builder, while the smaller parts are clones that Owned
    // frees on return. Node stays null when there is nothing to render, which gives an empty
    // string.
    TastNode *Node = nullptr;
    std::unique_ptr<TastNode> Owned;
    TvqSubQuery *Active = FQueryBuilder->ActiveSubQuery();
    switch (FTargetQueryPart) {
    case vqqpQuery: {
        if (!FQueryBuilder->IsEmptyQuery())
            Node = FQueryBuilder->GetQueryStatement();
        break;
    }
    case vqqpSubQuery:
        if (Active)
            Owned = Active->CloneASTNode();
        break;
    case vqqpUnionSubQuery: {
        TvqUnionSubQuery *Union = Active ? Active->ActiveUnionSubQuery() : nullptr;
        if (!Union)
            break;
        // A clone is needed because an ORDER BY may be added below, which must not reach the live
        // query.
        Owned = Union->CloneASTNode();
        auto *Block = dynamic_cast<TSQLSubQuerySelectExpression *>(Owned.get());
        if (!Block) {
            Owned.reset();
            break;
        }
        // A SELECT block shown alone keeps the sorting its grid rows ask for.
        if (!Block->OrderBy && Union->SelectList())
            if (std::unique_ptr<TSQLOrderByClause> OrderBy = Union->SelectList()->BuildOrderBy())
                Block->OrderBy.reset(std::move(OrderBy));
        break;
    }
    }
    if (Owned)
        Node = Owned.get();
    return Node ? Node->GetSQL(FSQLBuilder.get()) : QString();
}

void TvqBaseSQLBuilder::Subscribe(bool On)
{
    // Works on the current FQueryBuilder, which must not be null: unhook before the pointer is
    // replaced, hook after it is set.
    TvqQueryBuilder *B = FQueryBuilder;
    vqHookEvent<&TvqBaseSQLBuilder::BuilderFreed>(B->BuilderFreeNotification(), this, On);
    vqHookEvent<&TvqBaseSQLBuilder::UnionSubQueryChanging>(B->ActiveUnionSubQueryChangingEvent(), this, On);
    vqHookEvent<&TvqBaseSQLBuilder::SubQueryChanging>(B->ActiveSubQueryChangingEvent(), this, On);
    vqHookEvent<&TvqBaseSQLBuilder::BuilderSQLUpdated>(B->SQLUpdatedEvent(), this, On);
    vqHookEvent<&TvqBaseSQLBuilder::SubQueryChanged>(B->ActiveSubQueryChangedEvent(), this, On);
    vqHookEvent<&TvqBaseSQLBuilder::UnionSubQueryChanged>(B->ActiveUnionSubQueryChangedEvent(), this, On);
}

void TvqBaseSQLBuilder::SetQueryBuilder(TvqQueryBuilder *Builder)
{
    if (Builder == FQueryBuilder)
        return;
    if (FQueryBuilder)
        Subscribe(false);
    FQueryBuilder = Builder;
    // Letting go of a builder raises no OnSQLUpdated; only attaching one does.
    if (!FQueryBuilder)
        return;
    Subscribe(true);
    DoSQLUpdated();
}

void TvqBaseSQLBuilder::SetTargetQueryPart(TvqQueryPart Part)
{
    if (Part == FTargetQueryPart)
        return;
    FTargetQueryPart = Part;
    DoSQLUpdated();
}

void TvqBaseSQLBuilder::DoSQLUpdated()
{
    if (OnSQLUpdated)
        OnSQLUpdated(this);
}

void TvqBaseSQLBuilder::BuilderFreed(TObject *Sender)
{
    Q_UNUSED(Sender);
    // The pointer is not owned, so it is dropped as the builder goes; GetSQL then returns an empty
    // string.
    SetQueryBuilder(nullptr);
}

void TvqBaseSQLBuilder::BuilderSQLUpdated(TObject *Sender)
{
    Q_UNUSED(Sender);
    DoSQLUpdated();
}

void TvqBaseSQLBuilder::PartChanging(TvqQueryPart Part)
{
    // A component that renders the whole query matches neither part and ignores these switches.
    if (FTargetQueryPart == Part && OnQueryPartChanging)
        OnQueryPartChanging(this);
}

void TvqBaseSQLBuilder::PartChanged(TvqQueryPart Part)
{
    if (FTargetQueryPart != Part)
        return;
    // The listener hears that the SQL is out of date before it hears that the part has changed.
    DoSQLUpdated();
    if (OnQueryPartChanged)
        OnQueryPartChanged(this);
}

void TvqBaseSQLBuilder::SubQueryChanging(TObject *Sender)
{
    Q_UNUSED(Sender);
    PartChanging(vqqpSubQuery);
}

void TvqBaseSQLBuilder::SubQueryChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    PartChanged(vqqpSubQuery);
}

void TvqBaseSQLBuilder::UnionSubQueryChanging(TObject *Sender)
{
    Q_UNUSED(Sender);
    PartChanging(vqqpUnionSubQuery);
}

void TvqBaseSQLBuilder::UnionSubQueryChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    PartChanged(vqqpUnionSubQuery);
}

// An option change alters the text though the query stays the same, so it is reported like a query
// change.
void TvqBaseSQLBuilder::InnerBuilderChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    DoSQLUpdated();
}
