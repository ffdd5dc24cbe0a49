/*
 * Gives metadata providers their common database behaviour: connection state, running SQL, and
 * reading fields from column descriptions, using datasets that a subclass makes in
 * CreateSQLDataset. The connection is borrowed: many methods work on the one passed in, while the
 * OnConnection variants use FConnection after CheckConnection. Field loading goes from a public
 * loader, gated by CanExecSQL, to a DoLoad hook, which by default ends in
 * LoadObjectFieldsFromQuery and merges the described columns into the object's list. Errors while
 * running a statement in ExecSQLDataset or ExecStatement reach the caller as EvqQueryBuilderError,
 * whereas errors while describing fields are logged and not rethrown.
 */
#include "sqlcore/metadata/vqBaseMetadataProvider.h"

#include "platform/dac/Connection.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqMessageKeys.h"
#include "sqlcore/metadata/vqBackgroundTask.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/parser/vqSQLError.h"

TvqBaseMetadataProvider::TvqBaseMetadataProvider()
    : FFreeNotification(std::make_unique<TvqNotificationEvent>())
{
}

// Subclass parts are already destroyed when the listeners run, so they may use the pointer to drop
// their references, but a virtual call would reach only this class's versions.
TvqBaseMetadataProvider::~TvqBaseMetadataProvider()
{
    // Dropped before the notification so that a listener sees a provider without a connection. The
    // connection itself is neither closed nor freed, as it belongs to someone else.
    FConnection = nullptr;
    FFreeNotification->Notify(this);
}

bool TvqBaseMetadataProvider::IsConnected() const
{
    // With a connection object its live state decides, so a flag left true does not hide a closed
    // connection. The flag answers only when there is no object.
    return FConnection == nullptr ? FConnectedFlag : GetConnected(FConnection);
}

void TvqBaseMetadataProvider::Connect()
{
    // An established connection returns before either event fires, so repeated calls are harmless
    // to the handlers.
    if (IsConnected())
        return;
    if (OnBeforeConnect)
        OnBeforeConnect(this);
    // An exception from here leaves Connect at once, so OnAfterConnect fires only after a
    // successful attempt.
    DoConnect();
    if (OnAfterConnect)
        OnAfterConnect(this);
}

void TvqBaseMetadataProvider::DoConnect()
{
    // Connected only once the connection is open: a failed attempt leaves the provider disconnected.
    CheckConnection();
    // OpenConnection ignores a null pointer, so without the preceding check a missing connection
    // would still set the flag.
    OpenConnection(FConnection);
    FConnectedFlag = true;
}

void TvqBaseMetadataProvider::CheckConnection() const
{
    if (FConnection == nullptr)
        throw Exception(vqLocalizedFormat("vqQBNoConnectionObject", {QStringLiteral("Connection")}));
}

std::unique_ptr<TvqProviderDataset>
TvqBaseMetadataProvider::CreateSQLDatasetOrRaise(dac::Connection *Connection, bool Unidirectional,
                                                 bool ReadOnly)
{
    std::unique_ptr<TvqProviderDataset> dataset = CreateSQLDataset(Connection, Unidirectional, ReadOnly);
    if (!dataset)
        throw Exception(QStringLiteral("Executing SQL queries is not supported by this metadata provider."));
    return dataset;
}

// The dataset lives only for this call, and errors leave here without the SQL text; ExecStatement
// is the variant that adds it and opens the connection first.
void TvqBaseMetadataProvider::ExecSQL(dac::Connection *Connection, const QString &SQL,
                                      const TvqParams &Params)
{
    std::unique_ptr<TvqProviderDataset> dataset = CreateSQLDatasetOrRaise(Connection, true, true);
    dataset->SetCommandText(SQL);
    dataset->SetParams(Params);
    dataset->ExecuteStatement();
}

// Returns null without a connection, so callers have to test the result. The handler is given the
// new settings object, not the one held by FConnection.
std::unique_ptr<dac::ConnectionSettings> TvqBaseMetadataProvider::CreateConnectionCopy()
{
    if (FConnection == nullptr)
        return nullptr;
    auto copy = std::make_unique<dac::ConnectionSettings>(FConnection->settings());
    if (OnCustomizeConnectionCopy)
        OnCustomizeConnectionCopy(this, *copy);
    return copy;
}

bool TvqBaseMetadataProvider::GetConnected(dac::Connection *Connection) const
{
    return Connection != nullptr && Connection->isConnected();
}

// Null is silently accepted, so a caller that needs a real connection has to call CheckConnection
// beforehand.
void TvqBaseMetadataProvider::OpenConnection(dac::Connection *Connection)
{
    if (Connection != nullptr)
        Connection->connect();
}

void TvqBaseMetadataProvider::CloseConnection(dac::Connection *Connection)
{
    if (Connection != nullptr)
        Connection->disconnect();
}

std::unique_ptr<TvqMetadataDataset> TvqBaseMetadataProvider::ExecSQLDataset(dac::Connection *Connection,
                                                                            const QString &SQL,
                                                                            const TvqParams &Params)
{
    // Outside the try block, so an error while connecting passes on unchanged instead of being
    // reported as a failure of this SQL.
    OpenConnection(Connection);
    try {
        std::unique_ptr<TvqProviderDataset> dataset = CreateSQLDatasetOrRaise(Connection, true, true);
        dataset->SetCommandText(SQL);
        if (!Params.empty())
            dataset->SetParams(Params);
        // The provider dataset is destroyed as this returns, so the rows handed back have to live
        // without it.
        return dataset->Open();
    } catch (const EvqQueryBuilderError &) {
        // Already in the form callers expect; rethrowing it as it is keeps the handler below from
        // wrapping the message and the SQL a second time.
        throw;
    } catch (const std::exception &e) {
        throw EvqQueryBuilderError(QueryErrorMessage(SQL, QString::fromUtf8(e.what())));
    }
}

// True means only that the interrupt was requested, not that the statement has already stopped.
bool TvqBaseMetadataProvider::CancelSQL(TvqQueryInterrupter *Running)
{
    if (Running == nullptr)
        return false;
    Running->Interrupt();
    return true;
}

std::shared_ptr<TvqAsyncSql> TvqBaseMetadataProvider::ExecSQLAsync(const QString &SQL,
                                                                   const TvqParams &Params)
{
    // Checked on the calling thread, so a missing connection raises here, before a task exists,
    // and not later in the background.
    CheckConnection();
    std::shared_ptr<TvqAsyncSql> task = NewAsyncSqlTask();
    task->SetSQL(SQL);
    task->SetParams(Params);
    // Started last because the SQL and its parameters have to be in place before the task begins
    // to run.
    task->Start();
    return task;
}

std::shared_ptr<TvqAsyncSql> TvqBaseMetadataProvider::NewAsyncSqlTask()
{
    return TvqAsyncSql::Create(0, this);
}

void TvqBaseMetadataProvider::ExecStatement(dac::Connection *Connection, const QString &SQL,
                                            const TvqParams &Params)
{
    try {
        // Inside the try block, unlike in ExecSQLDataset, so a failed connect is also reported
        // together with the SQL.
        OpenConnection(Connection);
        ExecSQL(Connection, SQL, Params);
    } catch (const EvqQueryBuilderError &) {
        throw;
    } catch (const std::exception &e) {
        throw EvqQueryBuilderError(QueryErrorMessage(SQL, QString::fromUtf8(e.what())));
    }
}

// Can return null, since it calls CreateSQLDataset and not the raising variant; only a missing
// connection raises here.
std::unique_ptr<TvqProviderDataset> TvqBaseMetadataProvider::CreateDatasetOnConnection(bool Unidirectional,
                                                                                       bool ReadOnly)
{
    CheckConnection();
    return CreateSQLDataset(FConnection, Unidirectional, ReadOnly);
}

std::unique_ptr<TvqMetadataDataset>
TvqBaseMetadataProvider::ExecSQLDatasetOnConnection(const QString &SQL, const TvqParams &Params)
{
    CheckConnection();
    return ExecSQLDataset(FConnection, SQL, Params);
}

// The default reports no databases: what the caller had in the list is removed and no error is
// raised.
void TvqBaseMetadataProvider::GetDatabasesList(TastContextBase *, dac::Connection *, QStringList &List)
{
    List.clear();
}

void TvqBaseMetadataProvider::GetSchemasList(TastContextBase *, dac::Connection *, QStringList &Schemas,
                                             const QStringList &)
{
    Schemas.clear();
}

// Objects are the one part of a load with no quiet default: a provider that does not override this
// raises. A null name and a name with no parts both count as no database and get the general
// message; otherwise the message names the database.
void TvqBaseMetadataProvider::LoadMetadataObjects(TastContextBase *, dac::Connection *,
                                                  TvqMetadataContainer *, TvqMetadataFilter *,
                                                  const TSQLQualifiedName *DatabaseName)
{
    if (DatabaseName == nullptr || DatabaseName->GetCount() == 0)
        throw Exception(
            QStringLiteral("Automatic loading of metadata is not supported by this metadata provider"));
    throw Exception(
        QStringLiteral(
            "Automatic loading of metadata is not supported for database %1 by this metadata provider")
            .arg(const_cast<TSQLQualifiedName *>(DatabaseName)->GetNameStr()));
}

// Does nothing instead of raising, so a load that also asks for relations does not fail on a
// provider that has none to offer.
void TvqBaseMetadataProvider::LoadMetadataRelations(TastContextBase *, dac::Connection *,
                                                    TvqMetadataContainer *, TvqMetadataFilter *,
                                                    const TSQLQualifiedName *)
{
}

// Null tells the caller that no default database is known.
std::unique_ptr<TSQLQualifiedName> TvqBaseMetadataProvider::GetDefaultDatabaseName(TastContextBase *,
                                                                                   dac::Connection *)
{
    return nullptr;
}

void TvqBaseMetadataProvider::GetDefaultSchemaNames(TastContextBase *, dac::Connection *,
                                                    QStringList &Schemas)
{
    Schemas.clear();
}

// When SQL cannot be run the table is left as it was and no error is raised; the view and synonym
// loaders behave the same way. Subclasses can replace the DoLoad step and keep this gate.
void TvqBaseMetadataProvider::LoadTableFields(TastContextBase *Context, dac::Connection *Connection,
                                              TvqMetadataTable *Table)
{
    if (CanExecSQL())
        DoLoadTableFields(Context, Connection, Table);
}

void TvqBaseMetadataProvider::LoadViewFields(TastContextBase *Context, dac::Connection *Connection,
                                             TvqMetadataView *View)
{
    if (CanExecSQL())
        DoLoadViewFields(Context, Connection, View);
}

// Loads the parameters first and then the result fields, within one update of the procedure.
// Without SQL support it returns before the update begins.
void TvqBaseMetadataProvider::LoadProcedureMetadata(TastContextBase *Context, dac::Connection *Connection,
                                                    TvqMetadataProcedure *Procedure)
{
    if (!CanExecSQL())
        return;
    // Each BeginUpdate needs its EndUpdate, so the call is repeated on the error path before
    // rethrowing and once more at the normal end.
    Procedure->BeginUpdate();
    try {
        DoLoadProcedureParameters(Context, Connection, Procedure);
        // Working offline nothing is run on the server: describing a procedure's result would call it.
        const TvqMetadataContainer *container = Procedure->Container();
        // A procedure without a container counts as online, so its fields are loaded.
        if (container == nullptr || !container->WorkOffline())
            DoLoadProcedureFields(Context, Connection, Procedure);
    } catch (...) {
        Procedure->EndUpdate();
        throw;
    }
    Procedure->EndUpdate();
}

void TvqBaseMetadataProvider::LoadSynonymFields(TastContextBase *Context, dac::Connection *Connection,
                                                TvqMetadataSynonym *Synonym)
{
    if (CanExecSQL())
        DoLoadSynonymFields(Context, Connection, Synonym);
}

// The default for tables reads the fields from the object's own query, as do the view, procedure
// and synonym hooks below; a subclass can override one kind without touching the others.
void TvqBaseMetadataProvider::DoLoadTableFields(TastContextBase *Context, dac::Connection *Connection,
                                                TvqMetadataTable *Table)
{
    LoadObjectFieldsFromQuery(Context, Connection, Table);
}

void TvqBaseMetadataProvider::DoLoadViewFields(TastContextBase *Context, dac::Connection *Connection,
                                               TvqMetadataView *View)
{
    LoadObjectFieldsFromQuery(Context, Connection, View);
}

void TvqBaseMetadataProvider::DoLoadProcedureFields(TastContextBase *Context, dac::Connection *Connection,
                                                    TvqMetadataProcedure *Procedure)
{
    LoadObjectFieldsFromQuery(Context, Connection, Procedure);
}

void TvqBaseMetadataProvider::DoLoadSynonymFields(TastContextBase *Context, dac::Connection *Connection,
                                                  TvqMetadataSynonym *Synonym)
{
    LoadObjectFieldsFromQuery(Context, Connection, Synonym);
}

// Only the closing quote has to be doubled, since it alone could end the name early. With [ and ]
// as quotes, a]b becomes [a]]b]; with double quotes, a"b becomes "a""b".
QString TvqBaseMetadataProvider::QuoteFieldName(const QString &Name) const
{
    const QString begin = ServerDescriptor().GetQuoteBegin();
    const QString end = ServerDescriptor().GetQuoteEnd();
    QString inner = Name;
    // Done before the outer quotes are added, or the final closing quote would be doubled as well.
    inner.replace(end, end + end);
    return begin + inner + end;
}

std::unique_ptr<TSQLQualifiedName> TvqBaseMetadataProvider::FieldName(TastContextBase *Context,
                                                                      const QString &Name) const
{
    auto name = std::make_unique<TSQLQualifiedName>(Context);
    // Named by the dialect's case rule, as the catalog loaders name fields: a field a query describes is then
    // written as the same field read from the catalog (a dialect that folds no name writes it plain).
    const bool caseSensitive = Context != nullptr && Context->HasSyntaxProvider()
                                   ? Context->IsIdentCaseSensitive()
                                   : ServerDescriptor().GetIdentCaseSens() != TvqServerIdentCase::NonSensitive;
    // A context with a syntax provider decides the case rule. Otherwise the descriptor does, and
    // each setting other than NonSensitive counts as case sensitive.
    name->AppendName(Name, caseSensitive);
    return name;
}

// Merges one described column into a field. New marks a field just added, which takes the column's
// nullability and read-only state as they are; for a known field the guards below let the column
// tighten these but not loosen them.
void TvqBaseMetadataProvider::FillFieldFromFieldDef(const TvqFieldDef &Definition, TvqMetadataField *Field,
                                                    bool New, const TSQLQualifiedName *Name)
{
    Field->BeginUpdate();
    if (New && Name != nullptr)
        Field->SetName(Name);
    // The type has no guard, so a known field takes the column's type too.
    Field->SetFieldType(Definition.FieldType());
    // Zero stands for a size not yet known: a field of size 50 keeps 50 even if the column reports
    // 30, while a field of size 0 becomes 30. Precision follows the same rule.
    if (Field->Size() == 0)
        Field->SetSize(Definition.Size);
    if (Field->Precision() == 0)
        Field->SetPrecision(Definition.Precision);
    // A known field that is already not-null stays so. If it is nullable, Required turns it to
    // not-null, and a column that is not Required changes nothing.
    if (New || Field->Nullable())
        Field->SetNullable(!Definition.Required);
    // The same one-way rule: a known read-only field stays read-only whatever the column says.
    if (New || !Field->ReadOnly())
        Field->SetReadOnly(Definition.ReadOnly);
    Field->EndUpdate();
}

// Matching by name makes a repeated load update the fields instead of adding them twice. Two
// result columns of the same name therefore end up in one field, the second filling in what the
// first left open.
void TvqBaseMetadataProvider::MergeFieldDef(TastContextBase *Context, TvqMetadataFieldsList *Fields,
                                            const TvqFieldDef &Definition) const
{
    const std::unique_ptr<TSQLQualifiedName> name = FieldName(Context, Definition.Name);
    const int index = Fields->IndexOfName(name.get());
    if (index < 0)
        FillFieldFromFieldDef(Definition, Fields->AddField(), true, name.get());
    else
        FillFieldFromFieldDef(Definition, Fields->GetField(index), false, name.get());
}

// Works in two stages. It first describes the whole object with one query and merges the columns;
// if that query is empty or fails, and the list was already loaded with fields, it describes the
// fields one at a time.
void TvqBaseMetadataProvider::LoadObjectFieldsFromQuery(TastContextBase *Context, dac::Connection *Connection,
                                                        TvqMetadataObject *Object)
{
    TvqMetadataFieldsList *fields = Object->Fields();
    if (fields == nullptr)
        return;
    const QString sql = Object->GetQueryToLoadFields(QString());
    // An object without a query for all its fields goes straight to the second stage.
    bool failed = sql.isEmpty();
    if (!failed) {
        // A provider that makes no datasets ends the load here, leaving the fields and their
        // loaded state untouched, as the second stage would need a dataset too.
        std::unique_ptr<TvqProviderDataset> dataset = CreateSQLDataset(Connection, true, true);
        if (!dataset)
            return;
        try {
            dataset->SetCommandText(sql);
            for (const TvqFieldDef &def : dataset->DescribeFields())
                MergeFieldDef(Context, fields, def);
            // Reached only after the last column is merged. If a column raises midway, the fields
            // merged so far stay but this call does not mark the list as loaded.
            fields->SetLoaded(true);
        } catch (const std::exception &e) {
            qCInfo(lcMetadataLoad) << "fields of" << Object->GetNameStr() << "not described:"
                                   << LoggableFailure(e, Connection != nullptr ? Connection : FConnection);
            failed = true;
        }
    }
    // The second stage needs names to ask for, so a list that is empty or not loaded ends the
    // work, as does a successful first stage.
    if (!failed || !fields->Loaded() || fields->Count() == 0)
        return;
    // The catalog gave the fields: describe each one on its own so that one bad column spoils nothing else.
    for (int i = 0; i < fields->Count(); ++i) {
        TvqMetadataField *field = fields->GetField(i);
        const QString one = Object->GetQueryToLoadFields(field->Name()->GetNameStrNoAltNames());
        if (one.isEmpty())
            continue;
        // The try block sits inside the loop: if the second of three fields raises, it is logged
        // and the third is still described.
        try {
            std::unique_ptr<TvqProviderDataset> dataset = CreateSQLDataset(Connection, true, true);
            if (!dataset)
                continue;
            dataset->SetCommandText(one);
            const std::vector<TvqFieldDef> defs = dataset->DescribeFields();
            // The query asks for a single field, so only its first column matters. Passing no name
            // keeps the field's existing one, even if the server labels the column differently.
            if (!defs.empty())
                FillFieldFromFieldDef(defs.front(), field, false, nullptr);
        } catch (const std::exception &e) {
            qCInfo(lcMetadataLoad) << "field" << field->Name()->GetNameStrNoAltNames() << "not described:"
                                   << LoggableFailure(e, Connection != nullptr ? Connection : FConnection);
        }
    }
}

// Replaces the whole list with the columns of one query. The list is cleared and marked not loaded
// first, so empty SQL or a provider without SQL support leaves it empty, and Loaded tells a caller
// whether the describe went through.
void TvqBaseMetadataProvider::LoadFieldsFromSQL(TastContextBase *Context, dac::Connection *Connection,
                                                const QString &SQL, TvqMetadataFieldsList *Fields)
{
    Fields->BeginUpdate();
    Fields->Clear();
    Fields->SetLoaded(false);
    if (CanExecSQL() && !SQL.isEmpty()) {
        try {
            std::unique_ptr<TvqProviderDataset> dataset = CreateSQLDataset(Connection, true, true);
            if (dataset) {
                dataset->SetCommandText(SQL);
                // Adds a field for each column without looking for an earlier one, unlike
                // MergeFieldDef, so a query returning two columns named ID gives two fields in
                // column order.
                for (const TvqFieldDef &def : dataset->DescribeFields())
                    FillFieldFromFieldDef(def, Fields->AddField(), true, FieldName(Context, def.Name).get());
                Fields->SetLoaded(true);
            }
        } catch (const std::exception &e) {
            qCInfo(lcMetadataLoad) << "result fields not described:"
                                   << LoggableFailure(e, Connection != nullptr ? Connection : FConnection);
        }
    }
    Fields->EndUpdate();
}

QString TvqBaseMetadataProvider::GetDescription() const
{
    return ClassName();
}

// The fallback for an unknown server kind. QuoteFieldName and FieldName both ask this method, so
// an override changes their quotes and case rule together.
const TvqServerDescriptor &TvqBaseMetadataProvider::ServerDescriptor() const
{
    return ServerDescriptorFor(ustUnknown);
}

// Returns the position of the new entry, 0 for the first and 1 for the next, for use with
// ClassName and Create. Entries are not removed, so a position stays valid; a name registered
// twice simply gets two entries.
int TvqMetadataProvidersList::Register(const QString &ClassName, Factory Make)
{
    FItems.emplace_back(ClassName, std::move(Make));
    return int(FItems.size()) - 1;
}

TvqMetadataProvidersList &GetMetadataProvidersList()
{
    // Built on the first call, so code that registers during static initialisation finds the list
    // ready whatever the order of the source files.
    static TvqMetadataProvidersList list;
    return list;
}
