/*
 * Answers SQL dialect questions by passing them to an inner provider, picked by asking the
 * connected server which listed dialect fits it. Setting a metadata provider hooks its connect and
 * disconnect events; a connect, or a later catalog call, leads to ResolveInnerProvider, which
 * probes the dialects and installs the winner or a universal fallback through SetInner. Until the
 * first choice a universal provider owned here gives the answers. FStale, FRetryFallback and
 * FResolvedConnection decide whether a choice is due, and FResolving keeps choices from nesting. A
 * swap of the inner provider is announced through Changed().
 */
#include "dialects/generic/vqAutoSyntaxProvider.h"

#include "dialects/generic/vqServerProbe.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "platform/dac/Connection.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/parser/vqBaseParser.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <QThread>

namespace {

// An explicit Connection is asked first and the metadata provider only when there is none, so
// MetadataProvider must not be null in that case.
bool ConnectionOpen(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection)
{
    // A connection that cannot even report its state counts as closed, so the caller sees a failed
    // choice instead of an exception.
    try {
        return Connection ? Connection->isConnected() : MetadataProvider->IsConnected();
    } catch (...) {
        return false;
    }
}

} // namespace

// FAlive is a shared holder of the this pointer. The event handlers set in SetMetadataProvider
// keep only a weak reference to it, because they can outlive this object inside the metadata
// provider.
TvqAutoSyntaxProvider::TvqAutoSyntaxProvider(TObject *Owner)
    : TvqBaseSyntaxProvider(Owner), FOwnUniversal(std::make_unique<TvqUniversalSyntaxProvider>()),
      FAlive(std::make_shared<TvqAutoSyntaxProvider *>(this))
{
    // FOwnUniversal lives as long as this object, so it is subscribed once here, while FInner is
    // subscribed anew at each swap in SetInner.
    FOwnUniversal->ChangeEvent()->AddMethod<&TvqAutoSyntaxProvider::OnInnerChanged>(this);
}

// The holder is cleared first, so a connect or disconnect event from here on still runs the
// earlier handler but no longer reaches this object.
TvqAutoSyntaxProvider::~TvqAutoSyntaxProvider()
{
    *FAlive = nullptr;
    // Passing null takes this object off the free notification and returns before any choice is
    // tried. The chained connect handlers stay with the metadata provider and do nothing more than
    // call their predecessor.
    SetMetadataProvider(nullptr);
    if (FInner)
        FInner->ChangeEvent()->RemoveMethod<&TvqAutoSyntaxProvider::OnInnerChanged>(this);
    // Destroyed only after its subscription is gone, so a change raised during its teardown cannot
    // call back into this object.
    FInner.reset();
    FOwnUniversal->ChangeEvent()->RemoveMethod<&TvqAutoSyntaxProvider::OnInnerChanged>(this);
}

// The inner provider, the metadata provider and the choice flags of Source are not taken over
// here; this object keeps its own choice.
void TvqAutoSyntaxProvider::Assign(const TPersistent *Source)
{
    TvqBaseSyntaxProvider::Assign(Source);
}

// Never null: FOwnUniversal stands in until SetInner has run. The pointer stays owned here and
// dies with the next swap, so fetch it again for each use instead of storing it.
TvqBaseSyntaxProvider *TvqAutoSyntaxProvider::GetInnerProvider() const
{
    return FInner ? FInner.get() : FOwnUniversal.get();
}

// Moves the subscriptions to another metadata provider and tries to choose at once. Null is
// allowed: the current inner provider then goes on answering, marked stale.
void TvqAutoSyntaxProvider::SetMetadataProvider(TvqBaseMetadataProvider *MetadataProvider)
{
    // Without this test, setting the same provider again would wrap its event handlers in one more
    // layer each time.
    if (MetadataProvider == FMetadataProvider)
        return;
    // Only the free notification is taken back from the old provider. Its chained handlers remain,
    // and the Sender test inside them makes them idle for this object.
    if (FMetadataProvider)
        FMetadataProvider->FreeNotification()->RemoveMethod<&TvqAutoSyntaxProvider::OnMetadataProviderFreed>(
            this);
    FMetadataProvider = MetadataProvider;
    // Forces a new choice even where an inner provider was already resolved for the previous
    // metadata provider.
    FStale = true;
    if (!MetadataProvider)
        return;
    MetadataProvider->FreeNotification()->AddMethod<&TvqAutoSyntaxProvider::OnMetadataProviderFreed>(this);
    // Disconnecting makes the choice stale, connecting makes it again; the handlers already set stay in
    // front.
    std::weak_ptr<TvqAutoSyntaxProvider *> alive = FAlive;
    // Builds a handler that holds the previous one by value. Connected tells the two uses apart:
    // both mark the choice stale, but only the connect handler goes on to choose.
    auto chain = [alive](TvqBaseMetadataProvider::TNotifyEvent Previous, bool Connected) {
        return [alive, Previous, Connected](TvqBaseMetadataProvider *Sender) {
            // There may have been no handler before, so Previous is tested before it is called.
            if (Previous)
                Previous(Sender);
            // Tested after Previous has run, since that handler may have destroyed this object or
            // given it another metadata provider. The lock fails or yields null once destruction
            // has begun, and the last condition drops events from a provider that is no longer the
            // current one.
            if (auto self = alive.lock(); self && *self && (*self)->FMetadataProvider == Sender) {
                (*self)->FStale = true;
                // FStale has to be set before this call. After a reconnect on the same connection
                // object NeedsChoice would otherwise return false, and the dialect of the earlier
                // server would stay.
                if (Connected)
                    (*self)->ChooseOnOpenConnection();
            }
        };
    };
    // The old handler is copied into the parameter before the assignment replaces it, so the new
    // handler does not call itself.
    MetadataProvider->OnAfterConnect = chain(MetadataProvider->OnAfterConnect, true);
    MetadataProvider->OnAfterDisconnect = chain(MetadataProvider->OnAfterDisconnect, false);
    // The connection may be open already, in which case no connect event is going to trigger the
    // choice.
    ChooseOnOpenConnection();
}

// Clearing the pointer keeps a later SetMetadataProvider from unsubscribing on a destroyed object.
// The inner provider stays in place, so dialect questions are answered as before.
void TvqAutoSyntaxProvider::OnMetadataProviderFreed(TObject *Sender)
{
    Q_UNUSED(Sender);
    FMetadataProvider = nullptr;
}

// Only marks the choice as due. The present inner provider keeps answering, and no change is
// announced, until a connect event or a catalog call makes the new choice.
void TvqAutoSyntaxProvider::Unresolve()
{
    FStale = true;
}

// True before the first choice, after the choice went stale, and while a fallback is in use only
// because probing failed. With a null metadata provider the connection comparison is skipped and
// the flags alone decide.
bool TvqAutoSyntaxProvider::NeedsChoice(TvqBaseMetadataProvider *MetadataProvider) const
{
    if (!FResolved || FStale || FRetryFallback)
        return true;
    // Another connection object is another server as far as anyone knows.
    return MetadataProvider && MetadataProvider->GetConnection() != FResolvedConnection;
}

// Chooses early, without opening a connection: if anything is not ready it returns with the flags
// unchanged, so ResolveForCatalog can still make the choice later.
void TvqAutoSyntaxProvider::ChooseOnOpenConnection()
{
    if (FResolving || !FMetadataProvider || !NeedsChoice(FMetadataProvider))
        return;
    dac::Connection *c = FMetadataProvider->GetConnection();
    // A connection is used only on the thread that opened it; other threads leave the choice to the
    // next catalog call.
    if (!c || c->ownerThread() != QThread::currentThread())
        return;
    bool connected = false;
    // An exception while asking for the state is treated as not connected, which merely postpones
    // the choice.
    try {
        connected = FMetadataProvider->IsConnected();
    } catch (...) {
        connected = false;
    }
    // No separate connection is given, so the probes have only the metadata provider to work with.
    if (connected)
        ResolveInnerProvider(FMetadataProvider, nullptr);
}

// The gate for the catalog methods below: it makes a choice if one is due and returns the provider
// to call. A call that arrives while a choice is running gets the current inner provider, since
// probing again from there would recurse.
TvqBaseSyntaxProvider *TvqAutoSyntaxProvider::ResolveForCatalog(TvqBaseSQLContext *Context,
                                                                dac::Connection *Connection)
{
    // A context's metadata provider is adopted only when none is set. Adopting it may already
    // complete the choice, and the NeedsChoice test below then finds nothing to do.
    if (!FMetadataProvider && Context && Context->MetadataProvider())
        SetMetadataProvider(Context->MetadataProvider());
    // For this call the context's own provider goes before the stored one, which it does not
    // replace when the two differ.
    TvqBaseMetadataProvider *provider =
        Context && Context->MetadataProvider() ? Context->MetadataProvider() : FMetadataProvider;
    if (!FResolving && NeedsChoice(provider))
        ResolveInnerProvider(provider, Connection);
    return GetInnerProvider();
}

// Asks the dialects in list order. An answer of 2 wins at once; the first answer of 1 is kept in
// case no 2 follows. Answers 0, 1, 2 pick the third dialect, while 1, 0, 1 pick the first.
void TvqAutoSyntaxProvider::ResolveInnerProvider(TvqBaseMetadataProvider *MetadataProvider,
                                                 dac::Connection *Connection)
{
    // No second choice starts from inside this one (the change notification asks dialect questions).
    struct TResolving
    {
        // The destructor resets the flag on every way out, exceptions included; a flag left true
        // would block all later choices.
        bool &Flag;
        explicit TResolving(bool &F) : Flag(F) { Flag = true; }
        ~TResolving() { Flag = false; }
    } resolving(FResolving);
    const TvqSyntaxProviderClass *chosen = nullptr;
    bool failed = false;
    // Without a provider that can execute SQL nothing is probed and failed stays false, so the
    // fallback is settled and not retried until the choice goes stale or the connection object
    // changes.
    if (MetadataProvider && MetadataProvider->CanExecSQL()) {
        // A list set on this object takes the place of the shared one. The pointers chosen and
        // compatible refer to its entries, so the list must not change before the winner is
        // created.
        const TvqSyntaxProvidersList &list = FProviders ? *FProviders : GetSyntaxProvidersList();
        const TvqSyntaxProviderClass *compatible = nullptr;
        for (int i = 0; i < list.Count() && !chosen; ++i) {
            const TvqSyntaxProviderClass &c = list.GetItem(i);
            // The probe is a throwaway instance. The winner is created afresh further down, so
            // nothing a probe stored while asking carries over.
            std::unique_ptr<TvqBaseSyntaxProvider> probe = c.Create();
            bool raised = false;
            const int answer = RunServerProbe(
                MetadataProvider, Connection,
                [&] { return probe->IsSupportConnectedServer(MetadataProvider, Connection); }, &raised);
            // One raised error is enough to make the result doubtful, but it matters only if no
            // dialect is chosen in the end.
            failed = failed || raised;
            if (answer == 2)
                chosen = &c;
            else if (answer == 1 && !compatible)
                compatible = &c;
        }
        if (!chosen)
            chosen = compatible;
        // Probes that found nobody on a connection that is down did not ask the server at all.
        if (!chosen && !failed)
            failed = !ConnectionOpen(MetadataProvider, Connection);
    }
    // Settled before SetInner, so listeners woken by its Changed() call meet the new state and not
    // the stale one.
    FStale = false;
    // Suppose no dialect matched and one probe raised: the fallback is used, but the next catalog
    // call probes again. If every probe answered normally on an open connection, the fallback is
    // kept without retrying.
    FRetryFallback = !chosen && failed;
    // Taken from the metadata provider and not from the Connection argument, because NeedsChoice
    // compares against the same source.
    FResolvedConnection = MetadataProvider ? MetadataProvider->GetConnection() : nullptr;
    // A chosen dialect is always installed as a new instance, even if it is the same dialect as
    // before. A fallback already in place is kept, so repeated failed tries do not announce a
    // change and make contexts drop their caches each time.
    if (chosen) {
        SetInner(chosen->Create(), false);
    } else if (!(FResolved && FFallback)) {
        auto fallback = std::make_unique<TvqUniversalSyntaxProvider>();
        // Configured before SetInner subscribes to it, so these setters do not raise extra change
        // notifications here.
        fallback->SetAutoDetectServer(false);
        fallback->SetPreferredServer(ustUnknown);
        SetInner(std::move(fallback), true);
    }
}

// Takes ownership of Inner, which must not be null because it is used at once. The previous inner
// provider is destroyed here, and pointers obtained from GetInnerProvider before the call become
// invalid.
void TvqAutoSyntaxProvider::SetInner(std::unique_ptr<TvqBaseSyntaxProvider> Inner, bool Fallback)
{
    if (FInner)
        FInner->ChangeEvent()->RemoveMethod<&TvqAutoSyntaxProvider::OnInnerChanged>(this);
    FInner = std::move(Inner);
    FInner->ChangeEvent()->AddMethod<&TvqAutoSyntaxProvider::OnInnerChanged>(this);
    // FResolved promises that FInner is set; GetSchemasList and LoadCustomAggregateFunctions rely
    // on that. Both flags are written before Changed(), whose listeners may call straight back.
    FResolved = true;
    FFallback = Fallback;
    // Contexts drop their cached scanner, parser and name lists of the old dialect.
    Changed();
}

// Passes on a change inside a provider as a change of this one. FOwnUniversal stays subscribed
// after a choice, so its changes are relayed too.
void TvqAutoSyntaxProvider::OnInnerChanged(TObject *Sender)
{
    Q_UNUSED(Sender);
    Changed();
}

// Does not start a choice: a scanner requested before the first one comes from FOwnUniversal.
std::unique_ptr<TvqBaseScanner> TvqAutoSyntaxProvider::NewScanner() const
{
    return GetInnerProvider()->CreateScanner();
}

// Scanner should come from the same inner provider as the parser. Creating one before a swap and
// the other after it would pair two dialects.
std::unique_ptr<TvqBaseParser> TvqAutoSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                TvqBaseSQLContext *Context) const
{
    return GetInnerProvider()->CreateParser(Scanner, Context);
}

// Unlike the catalog methods at the end, this one does not trigger a choice. Before the first
// choice the base implementation answers, not FOwnUniversal.
void TvqAutoSyntaxProvider::GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                           QStringList &Names, const QStringList &Database)
{
    if (FResolved)
        FInner->GetSchemasList(Context, Connection, Names, Database);
    else
        TvqBaseSyntaxProvider::GetSchemasList(Context, Connection, Names, Database);
}

// Before the first choice this does nothing and leaves Container as it was.
void TvqAutoSyntaxProvider::LoadCustomAggregateFunctions(TvqBaseSQLContext *Context,
                                                         dac::Connection *Connection,
                                                         TvqMetadataContainer *Container,
                                                         const TSQLQualifiedName *Database)
{
    if (FResolved)
        FInner->LoadCustomAggregateFunctions(Context, Connection, Container, Database);
}

// This and the dialect questions that follow read the current inner provider and never probe the
// server. An answer can therefore differ before and after a choice, so callers that cache one must
// ask again after a change notification.
bool TvqAutoSyntaxProvider::SupportsJoinSyntax() const
{
    return GetInnerProvider()->SupportsJoinSyntax();
}

bool TvqAutoSyntaxProvider::JoinsMustBeNested() const
{
    return GetInnerProvider()->JoinsMustBeNested();
}

bool TvqAutoSyntaxProvider::GetBracketsInComplexJoinMandatory() const
{
    return GetInnerProvider()->GetBracketsInComplexJoinMandatory();
}

bool TvqAutoSyntaxProvider::SupportsPlusOuterJoin() const
{
    return GetInnerProvider()->SupportsPlusOuterJoin();
}

bool TvqAutoSyntaxProvider::SupportsAsteriskOuterJoin() const
{
    return GetInnerProvider()->SupportsAsteriskOuterJoin();
}

bool TvqAutoSyntaxProvider::SupportsCrossJoin() const
{
    return GetInnerProvider()->SupportsCrossJoin();
}

bool TvqAutoSyntaxProvider::ReservedFlagA() const
{
    return GetInnerProvider()->ReservedFlagA();
}

bool TvqAutoSyntaxProvider::SupportsRightOuterJoin() const
{
    return GetInnerProvider()->SupportsRightOuterJoin();
}

bool TvqAutoSyntaxProvider::SupportsFullOuterJoin() const
{
    return GetInnerProvider()->SupportsFullOuterJoin();
}

bool TvqAutoSyntaxProvider::AllowsConditionsAsValues() const
{
    return GetInnerProvider()->AllowsConditionsAsValues();
}

bool TvqAutoSyntaxProvider::SupportsObjectAsterisk() const
{
    return GetInnerProvider()->SupportsObjectAsterisk();
}

bool TvqAutoSyntaxProvider::AllowsOrderByAlias() const
{
    return GetInnerProvider()->AllowsOrderByAlias();
}

bool TvqAutoSyntaxProvider::ReservedFlagB() const
{
    return GetInnerProvider()->ReservedFlagB();
}

bool TvqAutoSyntaxProvider::ReservedFlagC() const
{
    return GetInnerProvider()->ReservedFlagC();
}

bool TvqAutoSyntaxProvider::ReservedFlagD() const
{
    return GetInnerProvider()->ReservedFlagD();
}

bool TvqAutoSyntaxProvider::SupportsUnions() const
{
    return GetInnerProvider()->SupportsUnions();
}

bool TvqAutoSyntaxProvider::SupportsUnionBrackets() const
{
    return GetInnerProvider()->SupportsUnionBrackets();
}

bool TvqAutoSyntaxProvider::SupportsDerivedTables() const
{
    return GetInnerProvider()->SupportsDerivedTables();
}

bool TvqAutoSyntaxProvider::SupportsCTE() const
{
    return GetInnerProvider()->SupportsCTE();
}

bool TvqAutoSyntaxProvider::CTEColumnListRequired() const
{
    return GetInnerProvider()->CTEColumnListRequired();
}

bool TvqAutoSyntaxProvider::SupportsRecursiveCTE() const
{
    return GetInnerProvider()->SupportsRecursiveCTE();
}

bool TvqAutoSyntaxProvider::SupportsNullsOrdering() const
{
    return GetInnerProvider()->SupportsNullsOrdering();
}

bool TvqAutoSyntaxProvider::SupportsGroupByAsterisk() const
{
    return GetInnerProvider()->SupportsGroupByAsterisk();
}

bool TvqAutoSyntaxProvider::GroupByOrderMatters(const TSQLGroupByList &List) const
{
    return GetInnerProvider()->GroupByOrderMatters(List);
}

bool TvqAutoSyntaxProvider::SupportsUnionsInSubQueries() const
{
    return GetInnerProvider()->SupportsUnionsInSubQueries();
}

bool TvqAutoSyntaxProvider::SupportsUnionBracketsInSubQueries() const
{
    return GetInnerProvider()->SupportsUnionBracketsInSubQueries();
}

bool TvqAutoSyntaxProvider::SupportsDerivedTablesInSubQueries() const
{
    return GetInnerProvider()->SupportsDerivedTablesInSubQueries();
}

bool TvqAutoSyntaxProvider::ReservedFlagE() const
{
    return GetInnerProvider()->ReservedFlagE();
}

bool TvqAutoSyntaxProvider::SupportsMultipleDatabases() const
{
    return GetInnerProvider()->SupportsMultipleDatabases();
}

bool TvqAutoSyntaxProvider::SupportsSchemas() const
{
    return GetInnerProvider()->SupportsSchemas();
}

bool TvqAutoSyntaxProvider::ProcedureNeedsParentheses() const
{
    return GetInnerProvider()->ProcedureNeedsParentheses();
}

bool TvqAutoSyntaxProvider::OuterKeywordRequired() const
{
    return GetInnerProvider()->OuterKeywordRequired();
}

bool TvqAutoSyntaxProvider::InnerKeywordRequired() const
{
    return GetInnerProvider()->InnerKeywordRequired();
}

bool TvqAutoSyntaxProvider::AsKeywordRequiredInExpressionAlias() const
{
    return GetInnerProvider()->AsKeywordRequiredInExpressionAlias();
}

bool TvqAutoSyntaxProvider::AsKeywordRequiredInObjectAlias() const
{
    return GetInnerProvider()->AsKeywordRequiredInObjectAlias();
}

bool TvqAutoSyntaxProvider::FromClauseRequired() const
{
    return GetInnerProvider()->FromClauseRequired();
}

bool TvqAutoSyntaxProvider::IsSystemNaming() const
{
    return GetInnerProvider()->IsSystemNaming();
}

bool TvqAutoSyntaxProvider::ColumnQualifierHoldsEmptyParts() const
{
    return GetInnerProvider()->ColumnQualifierHoldsEmptyParts();
}

bool TvqAutoSyntaxProvider::ColumnQualifierOpensWithEmptyPart() const
{
    return GetInnerProvider()->ColumnQualifierOpensWithEmptyPart();
}

// The answer belongs to the current inner dialect and can change when that is swapped.
bool TvqAutoSyntaxProvider::CanDetectServerVersion() const
{
    return GetInnerProvider()->CanDetectServerVersion();
}

bool TvqAutoSyntaxProvider::SupportsResultOffset() const
{
    return GetInnerProvider()->SupportsResultOffset();
}

bool TvqAutoSyntaxProvider::SupportsResultCount() const
{
    return GetInnerProvider()->SupportsResultCount();
}

QString TvqAutoSyntaxProvider::GetNameSeparator() const
{
    return GetInnerProvider()->GetNameSeparator();
}

QString TvqAutoSyntaxProvider::GetDummySubQuery() const
{
    return GetInnerProvider()->GetDummySubQuery();
}

QString TvqAutoSyntaxProvider::GetUpperFunctionName() const
{
    return GetInnerProvider()->GetUpperFunctionName();
}

// There is no text for the automatic provider itself; callers see the description of the dialect
// in use, or of the universal one before a choice.
QString TvqAutoSyntaxProvider::GetDescription() const
{
    return GetInnerProvider()->GetDescription();
}

QString TvqAutoSyntaxProvider::GetPublicSynonymSchema() const
{
    return GetInnerProvider()->GetPublicSynonymSchema();
}

// Names is handed on untouched here and in the list methods below, so whether entries already in
// it survive is up to the inner provider.
void TvqAutoSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    GetInnerProvider()->GetAsteriskAggregateFunctions(Names);
}

void TvqAutoSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    GetInnerProvider()->GetExtraAggregateFunctions(Names);
}

void TvqAutoSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    GetInnerProvider()->GetAggregateFunctions(Names);
}

void TvqAutoSyntaxProvider::GetOtherAggregateFunctions(QStringList &Names) const
{
    GetInnerProvider()->GetOtherAggregateFunctions(Names);
}

void TvqAutoSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    GetInnerProvider()->GetBuiltinFunctionNames(Names);
}

void TvqAutoSyntaxProvider::GetComparisonOperators(QStringList &Names) const
{
    GetInnerProvider()->GetComparisonOperators(Names);
}

void TvqAutoSyntaxProvider::GetUnionOperators(QStringList &Names) const
{
    GetInnerProvider()->GetUnionOperators(Names);
}

TvqIdentCaseSensitivity TvqAutoSyntaxProvider::GetIdentCaseSens() const
{
    return GetInnerProvider()->GetIdentCaseSens();
}

QString TvqAutoSyntaxProvider::GetQuoteBegin() const
{
    return GetInnerProvider()->GetQuoteBegin();
}

QString TvqAutoSyntaxProvider::GetQuoteEnd() const
{
    return GetInnerProvider()->GetQuoteEnd();
}

bool TvqAutoSyntaxProvider::IsIdentifierAcceptable(const QString &Text) const
{
    return GetInnerProvider()->IsIdentifierAcceptable(Text);
}

const TastClass *TvqAutoSyntaxProvider::FindExtenderClass(const TastClass &NodeClass, bool Inherited) const
{
    return GetInnerProvider()->FindExtenderClass(NodeClass, Inherited);
}

// Written to the current inner provider, where GetIdentCaseSens reads it back. No copy is kept
// here, so a provider installed later starts with its own setting.
void TvqAutoSyntaxProvider::SetIdentCaseSens(TvqIdentCaseSensitivity Value)
{
    GetInnerProvider()->SetIdentCaseSens(Value);
}

int TvqAutoSyntaxProvider::FindFieldIndex(TvqBaseSQLContext *Context, const TSQLQualifiedName *ColumnName,
                                          const TvqMetadataFieldsList *Fields) const
{
    return GetInnerProvider()->FindFieldIndex(Context, ColumnName, Fields);
}

int TvqAutoSyntaxProvider::MatchObjectName(TvqBaseSQLContext *Context, const TSQLQualifiedName *Reference,
                                           const TSQLQualifiedName *ObjectName) const
{
    return GetInnerProvider()->MatchObjectName(Context, Reference, ObjectName);
}

void TvqAutoSyntaxProvider::ReservedHookA(void *Value)
{
    GetInnerProvider()->ReservedHookA(Value);
}

QString TvqAutoSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    return GetInnerProvider()->GetPropertiesFormClass(ModelObject);
}

// Asks only the dialect in use and does not walk the list. The answer has the same scale that
// ResolveInnerProvider reads, where 2 outranks 1.
int TvqAutoSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                    dac::Connection *Connection)
{
    return GetInnerProvider()->IsSupportConnectedServer(MetadataProvider, Connection);
}

// The limits setting is kept on this object, but the inner provider builds the query. Copying it
// before each call also covers an inner provider that was swapped in after the setting was made.
QString TvqAutoSyntaxProvider::GetQueryToLoadFields(const QString &FieldList, const QString &ObjectName) const
{
    TvqBaseSyntaxProvider *inner = GetInnerProvider();
    inner->SetAppendLimitsForFieldsQuery(AppendLimitsForFieldsQuery());
    return inner->GetQueryToLoadFields(FieldList, ObjectName);
}

QString TvqAutoSyntaxProvider::GetQueryToLoadTableFields(const QString &FieldList,
                                                         const QString &ObjectName) const
{
    // The inner provider has a setting of its own, so without this copy the query could ignore the
    // one made here.
    TvqBaseSyntaxProvider *inner = GetInnerProvider();
    inner->SetAppendLimitsForFieldsQuery(AppendLimitsForFieldsQuery());
    return inner->GetQueryToLoadTableFields(FieldList, ObjectName);
}

QString TvqAutoSyntaxProvider::GetQueryToLoadViewFields(const QString &FieldList,
                                                        const QString &ObjectName) const
{
    TvqBaseSyntaxProvider *inner = GetInnerProvider();
    inner->SetAppendLimitsForFieldsQuery(AppendLimitsForFieldsQuery());
    return inner->GetQueryToLoadViewFields(FieldList, ObjectName);
}

// Arguments and names pass through as given; only the limits setting is brought up to date first,
// as in the other field queries.
QString TvqAutoSyntaxProvider::GetQueryToLoadProcedureFields(const QString &FieldList,
                                                             const QString &ProcedureName,
                                                             const QString &Arguments) const
{
    TvqBaseSyntaxProvider *inner = GetInnerProvider();
    inner->SetAppendLimitsForFieldsQuery(AppendLimitsForFieldsQuery());
    return inner->GetQueryToLoadProcedureFields(FieldList, ProcedureName, Arguments);
}

QString TvqAutoSyntaxProvider::GetQueryToLoadSynonymFields(const QString &FieldList,
                                                           const QString &ObjectName) const
{
    TvqBaseSyntaxProvider *inner = GetInnerProvider();
    inner->SetAppendLimitsForFieldsQuery(AppendLimitsForFieldsQuery());
    return inner->GetQueryToLoadSynonymFields(FieldList, ObjectName);
}

bool TvqAutoSyntaxProvider::GetQueryLimits(TastNode *Statement, TastNode *&Offset, TastNode *&Count) const
{
    // Cleared first, so a caller reads null and not leftover pointers if the inner provider finds
    // no limits and leaves the outputs alone.
    Offset = nullptr;
    Count = nullptr;
    return GetInnerProvider()->GetQueryLimits(Statement, Offset, Count);
}

void TvqAutoSyntaxProvider::TransformQueryLimits(TastNode *Statement, TastNode *Offset, TastNode *Count)
{
    GetInnerProvider()->TransformQueryLimits(Statement, Offset, Count);
}

QString TvqAutoSyntaxProvider::WrapTableFunctionCall(const QString &Text) const
{
    return GetInnerProvider()->WrapTableFunctionCall(Text);
}

// Begin and end are two separate calls to the current inner provider, so the dialect must not be
// swapped between them or the wrapper would be opened in one and closed in another.
void TvqAutoSyntaxProvider::WriteTableFunctionBegin(TSQLBuilder *Builder) const
{
    GetInnerProvider()->WriteTableFunctionBegin(Builder);
}

void TvqAutoSyntaxProvider::WriteTableFunctionEnd(TSQLBuilder *Builder) const
{
    GetInnerProvider()->WriteTableFunctionEnd(Builder);
}

bool TvqAutoSyntaxProvider::IsDecimalType(const QString &TypeName) const
{
    return GetInnerProvider()->IsDecimalType(TypeName);
}

bool TvqAutoSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    return GetInnerProvider()->IsSizelessType(TypeName);
}

void TvqAutoSyntaxProvider::SetDetectServerVersion(bool Value)
{
    // Stored here only as far as the inner dialect can detect versions.
    TvqBaseSyntaxProvider::SetDetectServerVersion(Value);
}

// Goes to the current inner provider even if the choice is stale; it bypasses ResolveForCatalog
// and so does not start probing.
void TvqAutoSyntaxProvider::UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider,
                                                dac::Connection *Connection)
{
    GetInnerProvider()->UpdateServerVersion(MetadataProvider, Connection);
}

// Literals are parsed here and formatted below by the same inner dialect. Text formatted before a
// swap may follow another notation than the one parsed after it.
QString TvqAutoSyntaxProvider::ParseDateLiteral(const TSQLExpressionItem *Expression) const
{
    return GetInnerProvider()->ParseDateLiteral(Expression);
}

QString TvqAutoSyntaxProvider::ParseTimeLiteral(const TSQLExpressionItem *Expression) const
{
    return GetInnerProvider()->ParseTimeLiteral(Expression);
}

QString TvqAutoSyntaxProvider::ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const
{
    return GetInnerProvider()->ParseDateTimeLiteral(Expression);
}

QString TvqAutoSyntaxProvider::FormatDateLiteral(const QDate &Value) const
{
    return GetInnerProvider()->FormatDateLiteral(Value);
}

QString TvqAutoSyntaxProvider::FormatTimeLiteral(const QTime &Value) const
{
    return GetInnerProvider()->FormatTimeLiteral(Value);
}

QString TvqAutoSyntaxProvider::FormatDateTimeLiteral(const QDateTime &Value) const
{
    return GetInnerProvider()->FormatDateTimeLiteral(Value);
}

// From here on the methods go through ResolveForCatalog, so a call may first probe the server,
// replace the inner provider and announce the change before it loads anything. The result is used
// within the same expression and is not held across another choice.
void TvqAutoSyntaxProvider::GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                             QStringList &Names)
{
    ResolveForCatalog(Context, Connection)->GetDatabasesList(Context, Connection, Names);
}

void TvqAutoSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                const TSQLQualifiedName *Database)
{
    ResolveForCatalog(Context, Connection)
        ->LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void TvqAutoSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                  const TSQLQualifiedName *Database)
{
    ResolveForCatalog(Context, Connection)
        ->LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

void TvqAutoSyntaxProvider::LoadTableFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                            TvqMetadataTable *Table)
{
    ResolveForCatalog(Context, Connection)->LoadTableFields(Context, Connection, Table);
}

void TvqAutoSyntaxProvider::LoadViewFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                           TvqMetadataView *View)
{
    ResolveForCatalog(Context, Connection)->LoadViewFields(Context, Connection, View);
}

void TvqAutoSyntaxProvider::LoadProcedureMetadata(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  TvqMetadataProcedure *Procedure)
{
    ResolveForCatalog(Context, Connection)->LoadProcedureMetadata(Context, Connection, Procedure);
}

void TvqAutoSyntaxProvider::LoadSynonymFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                              TvqMetadataSynonym *Synonym)
{
    ResolveForCatalog(Context, Connection)->LoadSynonymFields(Context, Connection, Synonym);
}

// SQL is passed on unchanged: if this call brings in another dialect, text the caller built for
// the earlier one is not rewritten.
void TvqAutoSyntaxProvider::LoadObjectFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                             const QString &SQL, TvqMetadataFieldsList *Fields)
{
    ResolveForCatalog(Context, Connection)->LoadObjectFields(Context, Connection, SQL, Fields);
}

void TvqAutoSyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                              TvqMetadataObject *Object)
{
    ResolveForCatalog(Context, Connection)->LoadFieldsByQuery(Context, Connection, Object);
}

// Resolves on its own, so a caller that comes here without LoadTableFields still gets the right
// dialect. While a choice stands, the extra cost is just the NeedsChoice test.
void TvqAutoSyntaxProvider::DoLoadTableFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                              TvqMetadataTable *Table)
{
    ResolveForCatalog(Context, Connection)->DoLoadTableFields(Context, Connection, Table);
}

void TvqAutoSyntaxProvider::DoLoadViewFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                             TvqMetadataView *View)
{
    ResolveForCatalog(Context, Connection)->DoLoadViewFields(Context, Connection, View);
}

void TvqAutoSyntaxProvider::DoLoadProcedureParameters(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                      TvqMetadataProcedure *Procedure)
{
    ResolveForCatalog(Context, Connection)->DoLoadProcedureParameters(Context, Connection, Procedure);
}

void TvqAutoSyntaxProvider::DoLoadProcedureFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  TvqMetadataProcedure *Procedure)
{
    ResolveForCatalog(Context, Connection)->DoLoadProcedureFields(Context, Connection, Procedure);
}

void TvqAutoSyntaxProvider::DoLoadSynonymFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                TvqMetadataSynonym *Synonym)
{
    ResolveForCatalog(Context, Connection)->DoLoadSynonymFields(Context, Connection, Synonym);
}

// The caller owns the returned name, which therefore does not depend on the inner provider staying
// in place.
std::unique_ptr<TSQLQualifiedName> TvqAutoSyntaxProvider::GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                                                 dac::Connection *Connection)
{
    return ResolveForCatalog(Context, Connection)->GetDefaultDatabaseName(Context, Connection);
}

// The names are those of the dialect settled by this very call, so a first call on a new
// connection may take longer because of the probes.
void TvqAutoSyntaxProvider::GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  QStringList &Names)
{
    ResolveForCatalog(Context, Connection)->GetDefaultSchemaNames(Context, Connection, Names);
}
