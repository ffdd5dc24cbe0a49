#include "builder/model/vqQueryBuilder.h"

#include "builder/model/vqBuilderRoutines.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqFieldsListOptions.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqParameters.h"
#include "builder/model/vqPopupMenu.h"
#include "builder/model/vqQueryLayout.h"
#include "builder/model/vqQueryStatistics.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "builder/model/vqUserMessageParams.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/ast/astNodeMemory.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <algorithm>

namespace {

// Delphi's Trim: blanks and control characters off both ends.
QString TrimText(const QString &Text)
{
    qsizetype Begin = 0;
    qsizetype End = Text.size();
    while (Begin < End && Text[Begin].unicode() <= u' ')
        ++Begin;
    while (End > Begin && Text[End - 1].unicode() <= u' ')
        --End;
    return Text.mid(Begin, End - Begin);
}

// An error met while a text was read or taken into the model, as the SQL error it is reported as:
// itself, or its message with no token or position.
EvqSQLError AsSQLError(const std::exception &Error)
{
    if (const auto *SQLError = dynamic_cast<const EvqSQLError *>(&Error))
        return *SQLError;
    if (const auto *Own = dynamic_cast<const Exception *>(&Error))
        return EvqSQLError::CreateFromToken(Own->Message(), nullptr);
    return EvqSQLError::CreateFromToken(QString::fromUtf8(Error.what()), nullptr);
}

QString ExceptionText(std::exception_ptr Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const Exception &E) {
        return E.Message();
    } catch (const std::exception &E) {
        return QString::fromUtf8(E.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

QStringList vqModelClassChain(TObject *Object)
{
    QStringList Chain;
    auto Add = [&](bool Is, const char *Name) {
        if (Is)
            Chain << QLatin1String(Name);
    };
    Add(dynamic_cast<TvqLink *>(Object), "TvqLink");
    Add(dynamic_cast<TvqDatasourceObject *>(Object), "TvqDatasourceObject");
    Add(dynamic_cast<TvqDatasourceQuery *>(Object), "TvqDatasourceQuery");
    Add(dynamic_cast<TvqDatasource *>(Object), "TvqDatasource");
    Add(dynamic_cast<TvqDatasourceGroup *>(Object), "TvqDatasourceGroup");
    Add(dynamic_cast<TvqSelectList *>(Object), "TvqSelectList");
    Add(dynamic_cast<TvqQuery *>(Object), "TvqQuery");
    Add(dynamic_cast<TvqSubQuery *>(Object), "TvqSubQuery");
    Add(dynamic_cast<TvqUnionSubQuery *>(Object), "TvqUnionSubQuery");
    Add(dynamic_cast<TvqUnionGroup *>(Object), "TvqUnionGroup");
    Add(dynamic_cast<TvqQueryBase *>(Object), "TvqQueryBase");
    Add(dynamic_cast<TvqQueryBuilderControlOwner *>(Object), "TvqQueryBuilderControlOwner");
    if (Chain.isEmpty() && Object)
        Chain << Object->ClassName();
    return Chain;
}

QString AbbreviateQueryText(const QString &Text)
{
    QString Result = Text;
    Result.replace(QStringLiteral("SELECT "), QStringLiteral("SEL "));
    Result.replace(QStringLiteral(" FROM "), QStringLiteral(" FRM "));
    if (Result.size() > 25)
        Result = Result.left(25) + QStringLiteral(" ...");
    return Result;
}

TvqQueryBuilder::TvqQueryBuilder(QObject *Parent)
    : QObject(Parent), FContext(std::make_unique<TvqBaseSQLContext>()),
      FAddObjectFormOptions(std::make_unique<TvqAddObjectFormOptions>()),
      FTreeOptions(std::make_unique<TvqTreeOptions>()),
      FTreeOptionsMetadata(std::make_unique<TvqMetadataTreeOptions>()),
      FSelectListOptions(std::make_unique<TvqSelectListOptions>()),
      FFieldsListOptions(std::make_unique<TvqFieldsListOptions>()),
      FLinkOptions(std::make_unique<TvqLinkOptions>()), FOptionsView(std::make_unique<TvqOptionsView>()),
      FDesignPaneOptions(std::make_unique<TvqDesignPaneOptions>()),
      FDatasourceOptions(std::make_unique<TvqDatasourceOptions>()),
      FPopupMenu(std::make_unique<TvqPopupMenu>())
{
    // The generic dialects tell model classes apart through this chain when they pick a dialog.
    static const bool ChainInstalled = [] {
        TvqUniversalSyntaxProvider::SetModelClassChain(&vqModelClassChain);
        return true;
    }();
    Q_UNUSED(ChainInstalled);
    FContext->ChangeEvent()->AddMethod<&TvqQueryBuilder::ContextChanged>(this);
    FMetadataContainer = std::make_unique<TvqMetadataContainer>(nullptr, FContext.get());
    FContext->SetMetadataContainer(FMetadataContainer.get());
    FParameters = std::make_unique<TvqParametersList>(this);
    FQueryStatistics = std::make_unique<TvqQueryStatistics>(this, FContext.get());
    FRootQuery.reset(new TvqQuery(this));
    vqInUpdate(this, [&] {
        FRootQuery->LoadFromStatement(std::make_unique<TSQLSelectStatement>(FContext.get()));
        FActiveSubQuery = FRootQuery.get();
        FRootQuery->SetActiveUnionSubQuery(FRootQuery->AddUnionSubQuery());
    });
    FMetadataContainer->ChangeEvent()->AddMethod<&TvqQueryBuilder::MetadataContainerChanged>(this);
    FOptionsView->ChangeEvent()->AddMethod<&TvqQueryBuilder::AppearanceChanged>(this);
    FFieldsListOptions->ChangeEvent()->AddMethod<&TvqQueryBuilder::FieldsListOptionsChanged>(this);
    FSelectListOptions->ChangeEvent()->AddMethod<&TvqQueryBuilder::AppearanceChanged>(this);
}

TvqQueryBuilder::~TvqQueryBuilder()
{
    const TastNodeMemoryRound Round;
    FContext->ChangeEvent()->RemoveMethod<&TvqQueryBuilder::ContextChanged>(this);
    FMetadataContainer->ChangeEvent()->RemoveMethod<&TvqQueryBuilder::MetadataContainerChanged>(this);
    FOptionsView->ChangeEvent()->RemoveMethod<&TvqQueryBuilder::AppearanceChanged>(this);
    FFieldsListOptions->ChangeEvent()->RemoveMethod<&TvqQueryBuilder::FieldsListOptionsChanged>(this);
    FSelectListOptions->ChangeEvent()->RemoveMethod<&TvqQueryBuilder::AppearanceChanged>(this);
    FDestroying = true;
    try {
        FBuilderFreeNotification.Notify(nullptr);
        ClearQuery();
    } catch (...) {
        qWarning() << "query builder teardown:" << ExceptionText(std::current_exception());
    }
    FRootQuery.reset();
    FQueryStatement.reset();
    FQueryStatistics.reset();
    FParameters.reset();
    FTrashList.clear();
    // The context leaves its provider quietly as it goes, last: a change of dialect now would only have
    // the metadata container's few nodes re-check their names and the context drop its caches twice, with
    // no listener left to tell.
    FContext->SetMetadataContainer(nullptr);
    FMetadataContainer.reset();
}

TvqBaseSyntaxProvider *TvqQueryBuilder::SyntaxProvider() const
{
    return FContext->SyntaxProvider();
}

void TvqQueryBuilder::SetSyntaxProvider(TvqBaseSyntaxProvider *Provider)
{
    FContext->SetSyntaxProvider(Provider);
}

bool TvqQueryBuilder::WorkOffline() const
{
    return FMetadataContainer->WorkOffline();
}

void TvqQueryBuilder::SetWorkOffline(bool Value)
{
    FMetadataContainer->SetWorkOffline(Value);
}

// ---------------------------------------------------------------------------------------------------
// SQL

QString TvqQueryBuilder::GetSQL()
{
    const TastNodeMemoryRound Round;
    if (FSleeping)
        return FSleepingSQL;
    if (IsEmptyQuery())
        return QString();
    return FRootQuery->GetSQL(FContext->ExpandedSQLBuilder());
}

void TvqQueryBuilder::SetSQL(const QString &Text)
{
    const TastNodeMemoryRound Round;
    if (FAllowSleepMode && !TrimText(Text).isEmpty() && !IsQueryText(Text)) {
        SetSleeping(true);
        SetSleepingSQL(Text);
        return;
    }
    // A kept text is dropped only once the new one has parsed: a failed parse leaves sleep mode as it was.
    std::unique_ptr<TSQLSelectStatement> Statement = ParseSQL(Text);
    if (!Statement)
        return;
    QString Old;
    QString New;
    try {
        Old = FRootQuery->GetSQL(FContext->ExpandedSQLBuilder());
        New = Statement->GetSQL(FContext->ExpandedSQLBuilder());
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &E) {
        DoSQLError(Text, AsSQLError(E));
        return;
    }
    const bool WasSleeping = FSleeping;
    const QString SleptOn = FSleepingSQL;
    SetSleeping(false);
    // A text of nothing means something (PostgreSQL's bare SELECT is one row of no column) or is the
    // server's to refuse: it is not the empty design.
    const bool Nothing = !TrimText(Text).isEmpty() && IsEmptySelectStatement(Statement.get());
    if (Old == New && Nothing != FNothingAsRead) {
        FNothingAsRead = Nothing;
        DoSQLUpdated();
    }
    const bool WasNothing = FNothingAsRead;
    FNothingAsRead = Nothing;
    if (Old != New) {
        std::unique_ptr<TvqLayoutItem> Snapshot;
        // The flag covers the delivery at the bracket's close too, where the fields settle.
        FLoadingSQL = true;
        try {
            vqInUpdate(this, [&] {
                Snapshot = TvqLayout::Capture(FRootQuery.get());
                ResetQuery();
                FRootQuery->LoadFromStatement(std::move(Statement));
                TvqLayout::Restore(FRootQuery.get(), Snapshot.get());
            });
        } catch (const EAbort &) {
            FLoadingSQL = false;
            throw;
        } catch (const std::exception &E) {
            // A tree the model cannot take is an error of the text like any other: the model it
            // replaced comes back, and the error goes where parse errors go.
            FLoadingSQL = false;
            const EvqSQLError Error = AsSQLError(E);
            FNothingAsRead = WasNothing;
            RestoreAfterFailedLoad(Old, Snapshot.get(), WasSleeping, SleptOn);
            DoSQLError(Text, Error);
            return;
        }
        FLoadingSQL = false;
    }
    FAcceptedSQL = New;
    RequestFreeQueuedControls();
}

void TvqQueryBuilder::RestoreAfterFailedLoad(const QString &Old, TvqLayoutItem *Snapshot, bool WasSleeping,
                                             const QString &SleptOn)
{
    if (WasSleeping) {
        // The model of a sleeping builder is the empty one; the kept text comes back with sleep mode.
        ClearQuery();
        SetSleeping(true);
        SetSleepingSQL(SleptOn);
        return;
    }
    // The text the model wrote reads back as that model (the builder's own text is stable); the boxes
    // go back where they stood.
    FLoadingSQL = true;
    try {
        std::unique_ptr<TSQLSelectStatement> Statement = ReadStatement(Old);
        vqInUpdate(this, [&] {
            ResetQuery();
            FRootQuery->LoadFromStatement(std::move(Statement));
            if (Snapshot)
                TvqLayout::Restore(FRootQuery.get(), Snapshot);
        });
    } catch (const std::exception &) {
        FLoadingSQL = false;
        ClearQuery();
        return;
    }
    FLoadingSQL = false;
}

void TvqQueryBuilder::DoSQLError(const QString &Text, const EvqSQLError &Error)
{
    if (!OnSQLError)
        throw Error;
    OnSQLError(this, Text, Error.Message(), Error.TokenText(),
               TvqPos{Error.TokenPosition(), Error.TokenColumn(), Error.TokenLine()});
}

bool TvqQueryBuilder::IsQueryText(const QString &Text)
{
    TvqBaseSyntaxProvider *Provider = SyntaxProvider();
    if (!Provider)
        throw Exception(vqLocalizedMessage("vqQBNoSyntaxProvider"));
    std::unique_ptr<TvqBaseScanner> Scanner = Provider->CreateScanner();
    Scanner->ScanText(Text);
    const int Count = Scanner->TokenCount();
    if (Count == 0)
        return false;
    int First = 0;
    while (First < Count - 1 && Scanner->GetToken(First)->Text == u"(")
        ++First;
    const QString Word = Scanner->GetToken(First)->Text.toUpper();
    if (Word == u"SELECT")
        return true;
    if (Word != u"WITH")
        return false;
    // After WITH, any data-changing statement makes the text a non-query.
    static const QStringList Changing = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                         QStringLiteral("DELETE"), QStringLiteral("MERGE")};
    for (int I = 0; I < Count; ++I)
        if (Changing.contains(Scanner->GetToken(I)->Text.toUpper()))
            return false;
    return true;
}

std::unique_ptr<TSQLSelectStatement> TvqQueryBuilder::ParseSQL(const QString &Text)
{
    if (!SyntaxProvider())
        throw Exception(vqLocalizedMessage("vqQBNoSyntaxProvider"));
    try {
        return ReadStatement(Text);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &E) {
        // Binding's errors (a name that reads as none) are the text's as much as the parser's are.
        DoSQLError(Text, AsSQLError(E));
        return nullptr;
    }
}

std::unique_ptr<TSQLSelectStatement> TvqQueryBuilder::ReadStatement(const QString &Text)
{
    std::unique_ptr<TSQLSelectStatement> Statement;
    if (!TrimText(Text).isEmpty()) {
        Statement = FContext->ParseSelectStatement(Text);
        auto *Single = Statement->GetCount() == 1
                           ? NodeCast<TSQLSubQuerySelectExpression>(Statement->GetItem(0))
                           : nullptr;
        if (Statement->OrderBy && Single && !Single->OrderBy)
            Single->OrderBy.reset(Statement->OrderBy.release());
    } else {
        Statement = std::make_unique<TSQLSelectStatement>(FContext.get());
        auto Block = std::make_unique<TSQLSubQuerySelectExpression>(FContext.get());
        Block->SelectItems.reset(std::make_unique<TSQLSelectItems>(FContext.get()));
        Block->SelectItems->Add(std::make_unique<TSQLSelectItemAllColumns>(FContext.get()));
        if (SyntaxProvider()->FromClauseRequired())
            Block->From.reset(std::make_unique<TSQLFromClause>(FContext.get()));
        Statement->Add(std::move(Block));
    }
    Statement->BeforePrepareDeep();
    TastCTEList CTEs;
    TastSourceList Sources;
    Statement->PrepareAndFixup(CTEs, Sources, nullptr);
    if (FParsingErrorOnUnknownObjects)
        CheckUnknownObjects(Statement.get());
    return Statement;
}

void TvqQueryBuilder::CheckUnknownObjects(TSQLSelectStatement *Statement)
{
    TastNodeList Nodes;
    Statement->GetAllChildren(Nodes);
    for (TastNodeBase *Node : Nodes) {
        auto *Object = NodeCast<TSQLFromObject>(Node);
        if (!Object || !Object->ObjectName || Object->ObjectName->GetCount() == 0)
            continue;
        if (Object->GetMetadataObject() || Object->CTE)
            continue;
        const QString Name = Object->ObjectName->GetSQL(FContext->DefaultSQLBuilder());
        throw EvqSQLError::CreateFromText(vqLocalizedFormat("vqQBUnknownObjectName", {Name}), Name);
    }
}

bool TvqQueryBuilder::IsEmptyQuery()
{
    if (FNothingAsRead)
        return false;
    // Binding adds and removes no clause, source or column, so the model's own node tells a query that is
    // not empty without the bound copy of the whole tree, which each text written made again.
    if (!FQueryStatement)
        if (auto *Own = NodeCast<TSQLSelectStatement>(FRootQuery->GetASTNode());
            Own && !IsEmptySelectStatement(Own))
            return false;
    return IsEmptySelectStatement(GetQueryStatement());
}

TvqParametersList *TvqQueryBuilder::Parameters()
{
    if (!FQueryStatement && FRootQuery && !FDestroying)
        RebuildQueryStatement();
    return FParameters.get();
}

TSQLSelectStatement *TvqQueryBuilder::GetQueryStatement()
{
    if (!FQueryStatement)
        RebuildQueryStatement();
    return FQueryStatement.get();
}

void TvqQueryBuilder::RebuildQueryStatement()
{
    FQueryStatement.reset();
    std::unique_ptr<TastNode> Node = FRootQuery->CloneASTNode();
    if (!NodeCast<TSQLSelectStatement>(Node.get()))
        return;
    FQueryStatement.reset(static_cast<TSQLSelectStatement *>(Node.release()));
    FQueryStatement->UnbindAll(true);
    TastCTEList CTEs;
    TastSourceList Sources;
    FQueryStatement->PrepareAndFixup(CTEs, Sources, nullptr);
    FParameters->LoadFromStatement(FQueryStatement.get());
}

void TvqQueryBuilder::InvalidateQueryStatement()
{
    FQueryStatement.reset();
    FQueryStatistics->Invalidate();
    FParameters->Invalidate();
}

TvqQueryStatistics *TvqQueryBuilder::GetQueryStatistics()
{
    if (!FQueryStatement)
        RebuildQueryStatement();
    if (!FQueryStatistics->Valid())
        CalcQueryStatistics();
    return FQueryStatistics.get();
}

void TvqQueryBuilder::CalcQueryStatistics()
{
    if (!FQueryStatement)
        return;
    FQueryStatement->ResetStatsDeep();
    while (FQueryStatement->CalcStats() != 0) {
    }
    FQueryStatistics->LoadFromStatement(FQueryStatement.get());
}

void TvqQueryBuilder::QueryChanged()
{
    // The teardown's own clearing reports to nobody: the application's handlers may be gone already.
    if (FDestroying)
        return;
    bool Allow = true;
    if (FSleeping && !FSettingSQL && OnWakeQuery)
        OnWakeQuery(this, Allow);
    if (Allow) {
        if (!FSettingSQL)
            SetSleeping(false);
        const std::unique_ptr<TSQLSelectStatement> Before = std::move(FQueryStatement);
        InvalidateQueryStatement();
        FFieldsTaken = 0;
        FStarFieldsTaken = 0;
        CheckEditedStatement(Before.get());
        if (FNothingAsRead && !FLoadingSQL && !IsEmptySelectStatement(GetQueryStatement()))
            FNothingAsRead = false;
        DoSQLUpdated();
    } else if (FSleeping) {
        QCoreApplication::postEvent(this, new QEvent(ClearAfterRefusedWakeEvent));
    }
}

void TvqQueryBuilder::CheckEditedStatement(TSQLSelectStatement *Before)
{
    // A loaded text was bound whole before the model took it; the empty design expands to nothing.
    if (FLoadingSQL || FSettingSQL || FSleeping || !SyntaxProvider())
        return;
    if (auto *Own = NodeCast<TSQLSelectStatement>(FRootQuery->GetASTNode());
        !Own || IsEmptySelectStatement(Own))
        return;
    try {
        RebuildQueryStatement();
    } catch (const EvqSQLError &E) {
        FQueryStatement.reset();
        RefuseEdit(E, Before);
    } catch (const std::exception &) {
        // Any other error of binding is raised where the statement is asked for, as it was.
        FQueryStatement.reset();
    }
}

void TvqQueryBuilder::RefuseEdit(const EvqSQLError &Error)
{
    RefuseEdit(Error, FQueryStatement.get());
}

void TvqQueryBuilder::RefuseEdit(const EvqSQLError &Error, TSQLSelectStatement *Before)
{
    // The model cannot be read back in the middle of the edit's own calls: that waits for the next message.
    if (!FLoadingSQL && !FUndoPending) {
        if (Before)
            FAcceptedSQL =
                IsEmptySelectStatement(Before) ? QString() : Before->GetSQL(FContext->ExpandedSQLBuilder());
        FUndoPending = true;
        QCoreApplication::postEvent(this, new QEvent(UndoRefusedEditEvent));
    }
    throw Error;
}

void TvqQueryBuilder::CheckSourceToAdd(TvqUnionSubQuery *Block, const TSQLFromSource *Source)
{
    if (FLoadingSQL || FSettingSQL || FSleeping || !SyntaxProvider() || !Block || !Source)
        return;
    QList<TvqDatasource *> Boxes;
    Block->DatasourceGroup()->CollectDatasources(Boxes);
    if (Boxes.isEmpty())
        return;
    std::unique_ptr<TastNode> Node = FRootQuery->CloneASTNode();
    auto *Statement = NodeCast<TSQLSelectStatement>(Node.get());
    if (!Statement)
        return;
    // The block's copies are those whose FROM holds a copy of one of its boxes' sources (copies keep the
    // box as their tag): each gets a copy of the source.
    const QSet<void *> Tags(Boxes.cbegin(), Boxes.cend());
    QList<TSQLFromClause *> Froms;
    TastNodeList Nodes;
    Statement->GetAllChildren(Nodes);
    for (TastNodeBase *N : Nodes) {
        auto *Copy = NodeCast<TSQLSubQuerySelectExpression>(N);
        if (!Copy || !Copy->From)
            continue;
        TastNodeList Sources;
        Copy->From->GetAllChildren(Sources);
        if (std::any_of(Sources.cbegin(), Sources.cend(), [&](TastNodeBase *S) {
                return NodeCast<TSQLFromSource>(S) && Tags.contains(S->Tag());
            }))
            Froms.append(Copy->From.get());
    }
    if (Froms.isEmpty())
        return;
    for (TSQLFromClause *From : Froms)
        From->Add(astClone(*Source, FContext.get()));
    Statement->UnbindAll(true);
    TastCTEList CTEs;
    TastSourceList Sources;
    try {
        Statement->PrepareAndFixup(CTEs, Sources, nullptr);
    } catch (const EvqSQLError &) {
        throw;
    } catch (const std::exception &) {
        // Any other error of binding is the change's own to meet.
    }
}

void TvqQueryBuilder::TakeFields(const TvqMetadataFieldsList *Fields)
{
    if (FLoadingSQL || !Fields)
        return;
    FFieldsTaken += Fields->GetCount();
    if (Fields->FromStars())
        FStarFieldsTaken += Fields->GetCount();
    // Twice the bound: a change delivered in steps gives some lists their fields more than once.
    if (FFieldsTaken > 2 * kMaxBoundFields)
        RefuseEdit(vqTooManyBoundFieldsError(2 * FStarFieldsTaken >= FFieldsTaken));
}

void TvqQueryBuilder::UndoRefusedEdit()
{
    if (!FUndoPending || FDestroying)
        return;
    FUndoPending = false;
    const std::unique_ptr<TvqLayoutItem> Snapshot = TvqLayout::Capture(FRootQuery.get());
    RestoreAfterFailedLoad(FAcceptedSQL, Snapshot.get(), false, QString());
    RequestFreeQueuedControls();
}

void TvqQueryBuilder::DoSQLUpdated()
{
    if (OnSQLUpdated)
        OnSQLUpdated(this);
    FSQLUpdatedEvent.Notify(nullptr);
}

void TvqQueryBuilder::ResetQuery()
{
    // The old statement goes too, so that no WITH clause or statement-level clause of it survives.
    vqInUpdate(FRootQuery.get(), [&] {
        FRootQuery->Clear();
        FRootQuery->SetExpression(std::make_unique<TSQLSelectStatement>(FContext.get()));
    });
    FQueryNameCounter = 1;
}

void TvqQueryBuilder::ClearQuery()
{
    FNothingAsRead = false;
    vqInUpdate(this, [&] {
        ResetQuery();
        if (!FDestroying)
            FRootQuery->AddUnionSubQuery();
    });
}

bool TvqQueryBuilder::IsQueryNameFree(const QString &Name) const
{
    for (int Q = 0; Q < FSubQueries.GetCount(); ++Q)
        for (TvqUnionSubQuery *Union : FSubQueries.GetItem(Q)->UnionSubQueries())
            if (!Union->IsAliasUnique(Name))
                return false;
    return true;
}

QString TvqQueryBuilder::GenerateQueryNameText()
{
    QString Name = QStringLiteral("Query%1").arg(FQueryNameCounter++);
    while (!IsQueryNameFree(Name))
        Name = QStringLiteral("Query%1").arg(FQueryNameCounter++);
    return Name;
}

std::unique_ptr<TastTokenIdentifier> TvqQueryBuilder::GenerateQueryName()
{
    return FContext->MakeIdentifier(GenerateQueryNameText());
}

// ---------------------------------------------------------------------------------------------------
// Sleep mode

void TvqQueryBuilder::SetSleeping(bool Flag)
{
    if (FSleeping == Flag)
        return;
    FSleeping = Flag;
    if (Flag) {
        if (OnSleep)
            OnSleep(this);
    } else {
        FSleepingSQL.clear();
        if (OnWake)
            OnWake(this);
    }
}

void TvqQueryBuilder::SetSleepingSQL(const QString &Text)
{
    if (Text == FSleepingSQL)
        return;
    FSettingSQL = true;
    FAcceptedSQL.clear();
    vqInUpdate(this, [&] {
        // Clearing always changes the root query, whose delivery at the bracket's close reports the
        // new text once.
        ClearQuery();
        FSleepingSQL = Text;
    });
}

void TvqQueryBuilder::ClearAfterRefusedWake()
{
    FSettingSQL = true;
    vqInUpdate(this, [&] { ClearQuery(); });
}

// ---------------------------------------------------------------------------------------------------
// Brackets and active parts

void TvqQueryBuilder::BeginUpdate()
{
    ++FUpdateCount;
    FRootQuery->BeginUpdate();
}

void TvqQueryBuilder::EndUpdate()
{
    struct TLower
    {
        TvqQueryBuilder *B;
        ~TLower()
        {
            if (--B->FUpdateCount == 0)
                B->FSettingSQL = false;
        }
    };
    {
        TLower Lower{this};
        FRootQuery->EndUpdate();
    }
    if (FUpdateCount > 0 || FDestroying)
        return;
    if (FSubQueryChangedPending)
        DoActiveSubQueryChanged();
    else if (FUnionSubQueryChangedPending)
        DoActiveUnionSubQueryChanged();
}

void TvqQueryBuilder::UnregisterSubQuery(TvqSubQuery *Query)
{
    FSubQueries.Remove(Query);
    if (FActiveSubQuery == Query)
        FActiveSubQuery = FDestroying || Query == FRootQuery.get() ? nullptr : FRootQuery.get();
}

void TvqQueryBuilder::DoGetTabHeaderText(TvqSubQuery *Query, QString &Caption)
{
    if (OnGetTabHeaderText)
        OnGetTabHeaderText(this, Query, Caption);
}

// ---------------------------------------------------------------------------------------------------
// Controls, posted messages, errors of other threads

TvqNodeControl *TvqQueryBuilder::CreateNodeControl(TvqQueryBuilderControlOwner *Node, int Index)
{
    return CreateNodeControlHandler ? CreateNodeControlHandler(Node, Index) : nullptr;
}

void TvqQueryBuilder::FreeControlLater(TvqNodeControl *Control)
{
    if (!Control)
        return;
    // A control queued twice (by its own handler and by its node) is still freed once.
    for (const std::unique_ptr<TvqNodeControl> &Queued : FTrashList)
        if (Queued.get() == Control)
            return;
    Control->MarkDestroying();
    FTrashList.emplace_back(Control);
    RequestFreeQueuedControls();
}

void TvqQueryBuilder::RequestFreeQueuedControls()
{
    if (FFreeRequested || FTrashList.empty())
        return;
    FFreeRequested = true;
    QCoreApplication::postEvent(this, new QEvent(FreeQueuedControlsEvent));
}

void TvqQueryBuilder::PostThreadException(std::exception_ptr Error)
{
    if (!Error)
        return;
    {
        std::lock_guard<std::mutex> Guard(FThreadErrorsLock);
        FThreadErrors.push_back(Error);
    }
    QCoreApplication::postEvent(this, new QEvent(ReraiseThreadExceptionEvent));
}

void TvqQueryBuilder::ReraiseThreadExceptions()
{
    std::vector<std::exception_ptr> Errors;
    {
        std::lock_guard<std::mutex> Guard(FThreadErrorsLock);
        Errors.swap(FThreadErrors);
    }
    for (const std::exception_ptr &Error : Errors)
        HandleException(Error);
}

void TvqQueryBuilder::HandleException(std::exception_ptr Error)
{
    if (OnThreadException) {
        try {
            OnThreadException(this, Error);
            return;
        } catch (...) {
            qWarning() << "query builder error sink failed:" << ExceptionText(std::current_exception());
        }
    }
    qWarning() << "query builder:" << ExceptionText(Error);
}

bool TvqQueryBuilder::event(QEvent *Event)
{
    const QEvent::Type Type = Event->type();
    if (Type != ClearAfterRefusedWakeEvent && Type != FreeQueuedControlsEvent &&
        Type != ReraiseThreadExceptionEvent && Type != UndoRefusedEditEvent)
        return QObject::event(Event);
    // Nothing may leave a Qt event handler: failures go to the error sink.
    try {
        if (Type == ClearAfterRefusedWakeEvent)
            ClearAfterRefusedWake();
        else if (Type == UndoRefusedEditEvent)
            UndoRefusedEdit();
        else if (Type == FreeQueuedControlsEvent)
            FreeQueuedControls();
        else
            ReraiseThreadExceptions();
    } catch (...) {
        HandleException(std::current_exception());
    }
    return true;
}

// A new dialect or formatting rewrites the text, delivered as a change of the root query (once per
// bracket). It is no edit of the model: a kept sleeping text stays.
void TvqQueryBuilder::ContextChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    if (FDestroying || !FRootQuery)
        return;
    if (FSleeping) {
        DoSQLUpdated();
        return;
    }
    FRootQuery->Changed();
}

void TvqQueryBuilder::MetadataContainerChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    if (FQueryStatistics)
        FQueryStatistics->Invalidate();
}

// Controls re-read the appearance options; without controls nothing happens.
void TvqQueryBuilder::AppearanceChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    if (!FDestroying && FRootQuery)
        FRootQuery->ApplyOptionsToControls();
}

// The sort order or the key-fields-first rule may have changed: every box lists its fields anew.
void TvqQueryBuilder::FieldsListOptionsChanged(TObject *Sender)
{
    if (FDestroying || !FRootQuery)
        return;
    for (int Q = 0; Q < FSubQueries.GetCount(); ++Q)
        for (TvqUnionSubQuery *Union : FSubQueries.GetItem(Q)->UnionSubQueries()) {
            QList<TvqDatasource *> Datasources;
            Union->DatasourceGroup()->CollectDatasources(Datasources);
            for (TvqDatasource *Datasource : Datasources)
                Datasource->RelistFields();
        }
    AppearanceChanged(Sender);
}

void TvqQueryBuilder::DoNotice(const QString &Text, const TvqSelectItem *Source)
{
    FNoticeSource = Text.isEmpty() ? nullptr : Source;
    if (OnNotice)
        OnNotice(this, Text);
    else if (!Text.isEmpty())
        qWarning().noquote() << "query builder:" << Text;
}

void TvqQueryBuilder::SelectItemFreed(const TvqSelectItem *Item)
{
    // What the notice told of is gone with its row.
    if (Item && Item == FNoticeSource && !FDestroying)
        DoNotice(QString());
}

void TvqQueryBuilder::DoUserMessage(int ID)
{
    static const char *const Keys[] = {"vqQBColumnNameAlreadyUsed", "vqQBDeletingAliasCauseConflict",
                                       "vqQBSelectingExpressionCauseConflict"};
    if (ID < 0 || ID > 2)
        throw Exception(QStringLiteral("Unknown user message ID: ") + QString::number(ID));
    const QString Text = vqLocalizedMessage(Keys[ID]);
    // Without a sink (a headless builder) the message still reaches the log.
    if (OnUserMessage) {
        TvqUserMessageParams Params(static_cast<std::uint8_t>(ID), Text);
        OnUserMessage(this, &Params);
    } else
        qWarning().noquote() << "query builder:" << Text;
}
