/*
 * Answers metadata loads by calling the application's event handlers and writing what they return
 * into the container. Without a database name, objects come from the eight name events and
 * relations from OnGetTableRelations; with one, the base class does the load. The field loads run
 * the base loader first and then meet in AfterObjectLoaded, which lets the application fill the
 * object and falls back to SQL if its fields are still not loaded. That SQL goes to the base class
 * when a dataset handler is set, and otherwise to the handler that returns field names only.
 */
#include "sqlcore/metadata/vqEventMetaProvider.h"

#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/metadata/vqServerDescriptor.h"

std::unique_ptr<TvqProviderDataset>
TvqEventMetadataProvider::CreateSQLDataset(dac::Connection *Connection, bool Unidirectional, bool ReadOnly)
{
    // Without a handler the result is null, so callers have to test it.
    if (!OnCreateSQLDataset)
        return nullptr;
    return OnCreateSQLDataset(this, Connection, Unidirectional, ReadOnly);
}

std::unique_ptr<TvqMetadataDataset>
TvqEventMetadataProvider::ExecSQLDataset(dac::Connection *, const QString &SQL, const TvqParams &Params)
{
    // Null is possible even when CanExecSQL() is true, since that also holds with only
    // OnCreateSQLDataset set.
    if (!OnExecSQLDatasetUR)
        return nullptr;
    return OnExecSQLDatasetUR(this, SQL, Params);
}

void TvqEventMetadataProvider::LoadMetadataObjects(TastContextBase *Context, dac::Connection *Connection,
                                                   TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                   const TSQLQualifiedName *DatabaseName)
{
    // The name events have no argument for a database, so a load for a named one is left to the
    // base class.
    if (DatabaseName != nullptr && DatabaseName->GetCount() > 0) {
        TvqBaseMetadataProvider::LoadMetadataObjects(Context, Connection, Container, Filter, DatabaseName);
        return;
    }
    // Any identifier rule other than NonSensitive counts as case-sensitive.
    const bool caseSensitive = ServerDescriptor().GetIdentCaseSens() != TvqServerIdentCase::NonSensitive;
    TvqContainerLoadTarget target(Container, Context, caseSensitive);
    const struct
    {
        // A reference to the provider's own member, so the handlers are not copied for the table
        // of passes.
        const TvqGetObjectNamesEvent &event;
        TvqObjectKind kind;
        bool system;
    } passes[] = {{OnGetTables, TvqObjectKind::Table, false},
                  {OnGetSystemTables, TvqObjectKind::Table, true},
                  {OnGetViews, TvqObjectKind::View, false},
                  {OnGetSystemViews, TvqObjectKind::View, true},
                  {OnGetProcedures, TvqObjectKind::Procedure, false},
                  {OnGetSystemProcedures, TvqObjectKind::Procedure, true},
                  {OnGetSynonyms, TvqObjectKind::Synonym, false},
                  {OnGetSystemSynonyms, TvqObjectKind::Synonym, true}};
    std::vector<QStringList> names;
    target.BeginUpdate();
    try {
        for (const auto &pass : passes) {
            // An application may supply only some of the events; a kind without a handler adds
            // nothing.
            if (!pass.event)
                continue;
            // The list is shared by all passes. Without the clear, a handler that appends would
            // have the previous pass's names added again under this pass's kind.
            names.clear();
            pass.event(this, names);
            for (const QStringList &parts : names) {
                // A database part, when given, is ignored: the objects belong to the current database.
                TvqLoadedObject object;
                object.Kind = pass.kind;
                object.System = pass.system;
                // Parts are counted from the right: {"db", "dbo", "Orders"} gives name Orders and
                // schema dbo, while {"Orders"} leaves the schema empty.
                if (!parts.isEmpty())
                    object.Name = parts.last();
                if (parts.size() > 1)
                    object.Schema = parts.at(parts.size() - 2);
                target.AddObject(std::move(object), Filter);
            }
        }
    } catch (...) {
        // Handlers are application code and may throw; the update begun above has to be ended
        // before the exception goes on.
        target.EndUpdate();
        throw;
    }
    target.EndUpdate();
}

// Asks the application for the foreign keys of each table already in the container, so the objects
// must be loaded first. The filter is not consulted on the event path.
void TvqEventMetadataProvider::LoadMetadataRelations(TastContextBase *Context, dac::Connection *Connection,
                                                     TvqMetadataContainer *Container,
                                                     TvqMetadataFilter *Filter,
                                                     const TSQLQualifiedName *DatabaseName)
{
    if (DatabaseName != nullptr && DatabaseName->GetCount() > 0) {
        TvqBaseMetadataProvider::LoadMetadataRelations(Context, Connection, Container, Filter, DatabaseName);
        return;
    }
    if (!OnGetTableRelations)
        return;
    const bool caseSensitive = ServerDescriptor().GetIdentCaseSens() != TvqServerIdentCase::NonSensitive;
    std::vector<TSQLMetadataRelation> relations;
    for (int i = 0; i < Container->Count(); ++i) {
        auto *table = dynamic_cast<TvqMetadataTable *>(Container->GetItem(i));
        if (table == nullptr)
            continue;
        QStringList tableName;
        // The schema part is left out when missing or empty, so the handler gets one or two parts.
        if (table->Schema() != nullptr && !table->Schema()->IsEmpty())
            tableName.append(table->Schema()->Text());
        tableName.append(table->Name()->Text());
        // Cleared for each table, so a handler that appends does not bring back the previous
        // table's relations.
        relations.clear();
        OnGetTableRelations(this, tableName, relations);
        for (const TSQLMetadataRelation &r : relations) {
            // Items naming another table are ignored.
            const QStringList key = r.KeyTableName.mid(std::max<qsizetype>(0, r.KeyTableName.size() - 2));
            // Only the last two parts of the key name are compared, and the part counts must
            // agree. For table {"dbo", "Orders"}, the key {"db", "dbo", "Orders"} is cut to
            // {"dbo", "Orders"} and matches, but {"Orders"} alone does not. The lower bound of 0
            // keeps a one-part name whole, where 1 - 2 would give -1.
            const bool same =
                key.size() == tableName.size() &&
                std::equal(
                    key.begin(), key.end(), tableName.begin(), [&](const QString &a, const QString &b) {
                        return a.compare(b, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
                    });
            if (!same)
                continue;
            TvqMetadataRelation *relation = table->Relations()->AddRelation();
            relation->BeginUpdate();
            // Key and child fields pair up by position, so both lists are added in the order the
            // handler gave them.
            for (const QString &field : r.KeyFields) {
                TSQLQualifiedName name(Context);
                name.AppendName(field, caseSensitive);
                relation->KeyFields()->Add(&name);
            }
            if (!r.ChildSchema.isEmpty())
                relation->SetChildSchema(
                    TastTokenIdentifier::CreateWithName(Context, r.ChildSchema, caseSensitive).get());
            relation->SetChildName(
                TastTokenIdentifier::CreateWithName(Context, r.ChildName, caseSensitive).get());
            for (const QString &field : r.ChildFields) {
                TSQLQualifiedName name(Context);
                name.AppendName(field, caseSensitive);
                relation->ChildFields()->Add(&name);
            }
            relation->EndUpdate();
        }
    }
}

void TvqEventMetadataProvider::AfterObjectLoaded(TastContextBase *Context, dac::Connection *Connection,
                                                 TvqMetadataObject *Object)
{
    // Runs before the check below, so a handler that fills the fields and marks them loaded
    // prevents the SQL fallback.
    if (OnLoadObjectMetadata)
        OnLoadObjectMetadata(this, Context, Object);
    // Working offline a procedure is not called to learn its result columns.
    const bool offlineProcedure = dynamic_cast<TvqMetadataProcedure *>(Object) != nullptr &&
                                  Object->Container() != nullptr && Object->Container()->WorkOffline();
    // Reached with work to do only when neither the base loader nor the handler marked the fields
    // as loaded. The call is virtual and lands in this class's LoadFieldsFromSQL unless a subclass
    // overrides it.
    if (Object->Fields() != nullptr && !Object->Fields()->Loaded() && !offlineProcedure)
        LoadFieldsFromSQL(Context, Connection, Object->GetQueryToLoadFields(QString()), Object->Fields());
}

void TvqEventMetadataProvider::LoadTableFields(TastContextBase *Context, dac::Connection *Connection,
                                               TvqMetadataTable *Table)
{
    // The base loader comes first so that the handler sees, and can change, what it loaded.
    TvqBaseMetadataProvider::LoadTableFields(Context, Connection, Table);
    AfterObjectLoaded(Context, Connection, Table);
}

void TvqEventMetadataProvider::LoadViewFields(TastContextBase *Context, dac::Connection *Connection,
                                              TvqMetadataView *View)
{
    TvqBaseMetadataProvider::LoadViewFields(Context, Connection, View);
    AfterObjectLoaded(Context, Connection, View);
}

void TvqEventMetadataProvider::LoadProcedureMetadata(TastContextBase *Context, dac::Connection *Connection,
                                                     TvqMetadataProcedure *Procedure)
{
    // Procedures take the same two steps, but in a container working offline the second one stops
    // after the handler.
    TvqBaseMetadataProvider::LoadProcedureMetadata(Context, Connection, Procedure);
    AfterObjectLoaded(Context, Connection, Procedure);
}

void TvqEventMetadataProvider::LoadSynonymFields(TastContextBase *Context, dac::Connection *Connection,
                                                 TvqMetadataSynonym *Synonym)
{
    TvqBaseMetadataProvider::LoadSynonymFields(Context, Connection, Synonym);
    AfterObjectLoaded(Context, Connection, Synonym);
}

void TvqEventMetadataProvider::LoadFieldsFromSQL(TastContextBase *Context, dac::Connection *Connection,
                                                 const QString &SQL, TvqMetadataFieldsList *Fields)
{
    // With either dataset handler set, the base class can run the SQL itself.
    if (CanExecSQL()) {
        TvqBaseMetadataProvider::LoadFieldsFromSQL(Context, Connection, SQL, Fields);
        return;
    }
    // Without datasets only names are available, so the fields added below get nothing but a name.
    QStringList names;
    if (OnGetSQLFieldNames)
        OnGetSQLFieldNames(this, SQL, names);
    Fields->BeginUpdate();
    // The handler's names replace the old fields; with no handler the list ends up empty.
    Fields->Clear();
    for (const QString &name : names)
        Fields->AddField()->SetName(FieldName(Context, name).get());
    // Set even when no name came back, so a later AfterObjectLoaded does not take the list as
    // still to be loaded.
    Fields->SetLoaded(true);
    Fields->EndUpdate();
}

void RegisterBuiltinMetadataProviders()
{
    static bool registered = false;
    // Repeated calls return here, so the provider is registered once.
    if (registered)
        return;
    registered = true;
    // The factory makes a new provider with no handlers assigned; the application sets its events
    // before loading.
    GetMetadataProvidersList().Register(QStringLiteral("TvqEventMetadataProvider"),
                                        [] { return std::make_unique<TvqEventMetadataProvider>(); });
}
