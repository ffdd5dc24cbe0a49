/*
 * Turns what a data-access connection reports about its database into metadata objects and fields.
 * Object loading asks for the "Tables" listing, copies it into an in-memory dataset and has a
 * fetcher pass the rows on to the container. Field loading tries the driver's "Columns" listing
 * first and falls back to the base class when that yields nothing. Listings and datasets use the
 * caller's connection when one is passed and FConnection otherwise, while the server descriptor
 * that steers schema, database and case handling is picked from FConnection alone.
 */
#include "sqlcore/metadata/vqUniDACMetaProvider.h"

#include "platform/dac/Connection.h"
#include "platform/dac/Metadata.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqDacDataset.h"
#include "sqlcore/metadata/vqMetadataFetcherObjects.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"

// The two flags are unnamed because they have no effect here: every combination gives the same
// kind of dataset. CheckConnection runs even when the caller passes a connection of its own.
std::unique_ptr<TvqProviderDataset> TvqUniDACMetadataProvider::CreateSQLDataset(dac::Connection *Connection,
                                                                                bool, bool)
{
    CheckConnection();
    return std::make_unique<TvqDacProviderDataset>(Connection != nullptr ? *Connection : *FConnection);
}

void TvqUniDACMetadataProvider::LoadMetadataObjects(TastContextBase *Context, dac::Connection *Connection,
                                                    TvqMetadataContainer *Container,
                                                    TvqMetadataFilter *Filter,
                                                    const TSQLQualifiedName *DatabaseName)
{
    CheckConnection();
    dac::Connection &connection = Connection != nullptr ? *Connection : *FConnection;
    QMap<QString, QString> restrictions;
    QStringList database;
    if (DatabaseName != nullptr && DatabaseName->GetCount() > 0) {
        // The parts are collected from the last item to the first, so items "db" (0) and "srv" (1)
        // give the list srv, db and the restriction "srv.db". The same list goes to the fetcher
        // below, so both must keep this order.
        for (int i = DatabaseName->GetCount() - 1; i >= 0; --i)
            database.append(DatabaseName->GetItem(i)->Text());
        restrictions.insert(QStringLiteral("TABLE_CATALOG"), database.join(QLatin1Char('.')));
    } else if (ServerDescriptor().SupportsMultipleDatabases() &&
               !FConnection->settings().database.isEmpty()) {
        // Without an explicit name the configured database narrows the listing, but the list
        // handed to the fetcher stays empty.
        restrictions.insert(QStringLiteral("TABLE_CATALOG"), FConnection->settings().database);
    }
    const dac::MemoryTable tables = dac::metadata(connection, QStringLiteral("Tables"), restrictions);
    QStringList columns;
    for (const dac::FieldDefinition &field : tables.fieldDefinitions())
        columns.append(field.name);
    // The rows are copied because the dataset takes over a vector of its own. Their values are
    // matched to names by position, so the column list above has to keep the order of the field
    // definitions.
    std::vector<QVariantList> rows(tables.rows().begin(), tables.rows().end());
    TvqMemoryDataset dataset(columns, std::move(rows));

    TvqProviderLoadEnvironment env(*this, &connection, ServerDescriptor());
    TvqContainerLoadTarget target(Container, Context, env.IsIdentCaseSensitive(), &connection);
    TvqMetadataObjectFetcherFromDataset fetcher(env);
    // The fetcher holds only a pointer to this local dataset, which therefore has to live until
    // FetchObjects returns.
    fetcher.Dataset = &dataset;
    // The layer names SQLite's schema "main"; servers without schemas give their objects none.
    if (ServerDescriptor().SupportsSchemas())
        fetcher.SchemaColumn = QStringLiteral("TABLE_SCHEMA");
    fetcher.UseTableListingColumns();
    fetcher.SynonymTypes = QStringLiteral("SYNONYM");
    fetcher.SystemSynonymTypes = QStringLiteral("SYSTEM SYNONYM");
    fetcher.DefaultObjectClass = TvqObjectKind::Table;
    fetcher.FetchObjects(target, Filter, database);
}

namespace {

// The value type of a column by the ODBC type name the listing gives.
QMetaType::Type ValueTypeOf(const QString &typeName)
{
    // Names are compared exactly, including case: "DECIMAL" gives Double, while "decimal" or a
    // name not in the table ends as UnknownType.
    static const struct
    {
        const char *name;
        QMetaType::Type type;
    } kTypes[] = {{"CHAR", QMetaType::QString},         {"VARCHAR", QMetaType::QString},
                  {"LONGVARCHAR", QMetaType::QString},  {"WCHAR", QMetaType::QString},
                  {"WVARCHAR", QMetaType::QString},     {"WLONGVARCHAR", QMetaType::QString},
                  {"GUID", QMetaType::QString},         {"INTEGER", QMetaType::Int},
                  {"SMALLINT", QMetaType::Int},         {"TINYINT", QMetaType::Int},
                  {"BIGINT", QMetaType::LongLong},      {"NUMERIC", QMetaType::Double},
                  {"DECIMAL", QMetaType::Double},       {"FLOAT", QMetaType::Double},
                  {"REAL", QMetaType::Double},          {"DOUBLE", QMetaType::Double},
                  {"DATE", QMetaType::QDate},           {"TIME", QMetaType::QTime},
                  {"TIMESTAMP", QMetaType::QDateTime},  {"BIT", QMetaType::Bool},
                  {"BOOLEAN", QMetaType::Bool},         {"BINARY", QMetaType::QByteArray},
                  {"VARBINARY", QMetaType::QByteArray}, {"LONGVARBINARY", QMetaType::QByteArray}};
    for (const auto &entry : kTypes) {
        if (typeName == QLatin1String(entry.name))
            return entry.type;
    }
    return QMetaType::UnknownType;
}

} // namespace

// Every path that returns false leaves before the first field is merged, so the callers can fall
// back to the base class with the field list untouched. A missing connection is one of these paths
// and not an error here.
bool TvqUniDACMetadataProvider::LoadFieldsFromListing(TastContextBase *Context, dac::Connection *Connection,
                                                      TvqMetadataObject *Object)
{
    dac::Connection *connection = Connection != nullptr ? Connection : FConnection;
    TvqMetadataFieldsList *fields = Object->Fields();
    // The null tests come first because the driver name is read through the connection, and the
    // object's name is dereferenced for the restriction below.
    if (connection == nullptr || fields == nullptr || Object->Name() == nullptr ||
        connection->driverName() != QLatin1String("QODBC"))
        return false;
    const dac::MemoryTable columns = dac::metadata(*connection, QStringLiteral("Columns"),
                                                   {{QStringLiteral("TABLE_NAME"), Object->Name()->Text()}});
    // An empty listing counts as "not described" rather than as an object without fields, so the
    // list is not marked loaded and the fallback gets its turn.
    if (columns.rowCount() == 0)
        return false;
    for (int row = 0; row < columns.rowCount(); ++row) {
        TvqFieldDef def;
        def.Name = columns.value(row, QStringLiteral("COLUMN_NAME")).toString();
        def.DataType = ValueTypeOf(columns.value(row, QStringLiteral("DATA_TYPE")).toString());
        const QVariant length = columns.value(row, QStringLiteral("DATA_LENGTH"));
        const QVariant precision = columns.value(row, QStringLiteral("DATA_PRECISION"));
        // A null length or precision is stored as 0, so 0 also stands for "not given".
        def.Size = length.isNull() ? 0 : length.toInt();
        def.Precision = precision.isNull() ? 0 : precision.toInt();
        // A NULLABLE of 0 makes the field required and a nonzero number such as 1 leaves it
        // optional; a null converts to 0 as well.
        def.Required = columns.value(row, QStringLiteral("NULLABLE")).toInt() == 0;
        MergeFieldDef(Context, fields, def);
    }
    // Set only after all rows are merged, so the list is not marked loaded while still being
    // filled.
    fields->SetLoaded(true);
    return true;
}

void TvqUniDACMetadataProvider::DoLoadTableFields(TastContextBase *Context, dac::Connection *Connection,
                                                  TvqMetadataTable *Table)
{
    // The base call must stay qualified: a plain DoLoadTableFields would dispatch back to this
    // override and recurse without end.
    if (!LoadFieldsFromListing(Context, Connection, Table))
        TvqBaseMetadataProvider::DoLoadTableFields(Context, Connection, Table);
}

void TvqUniDACMetadataProvider::DoLoadViewFields(TastContextBase *Context, dac::Connection *Connection,
                                                 TvqMetadataView *View)
{
    // Views follow the same order as tables: the listing first, then the qualified base call.
    if (!LoadFieldsFromListing(Context, Connection, View))
        TvqBaseMetadataProvider::DoLoadViewFields(Context, Connection, View);
}

std::unique_ptr<TSQLQualifiedName>
TvqUniDACMetadataProvider::GetDefaultDatabaseName(TastContextBase *Context, dac::Connection *Connection)
{
    dac::Connection *connection = Connection != nullptr ? Connection : FConnection;
    if (connection == nullptr || connection->settings().database.isEmpty() ||
        !ServerDescriptor().SupportsMultipleDatabases())
        return nullptr;
    auto name = std::make_unique<TSQLQualifiedName>(Context);
    // The flag is true for servers that fold names to upper case and for those that fold to lower
    // case, and false only for NonSensitive.
    name->AppendName(connection->settings().database,
                     ServerDescriptor().GetIdentCaseSens() != TvqServerIdentCase::NonSensitive);
    return name;
}

QString TvqUniDACMetadataProvider::GetDescription() const
{
    return QStringLiteral("Lumora data-access connection");
}

// Works without a connection too, answering with the ustUnknown descriptor, so callers need no
// null test. The result refers to a shared instance and is looked up again on each call, so it
// follows a change of FConnection or of its provider name.
const TvqServerDescriptor &TvqUniDACMetadataProvider::ServerDescriptor() const
{
    if (FConnection == nullptr)
        return ServerDescriptorFor(ustUnknown);
    // The whole provider name has to match, in any case: "sqlite" finds SQLite, but "SQLite 3"
    // falls through to ustUnknown. "InterBase" maps to the Firebird descriptor, not to
    // ustInterbase.
    static const struct
    {
        const char *provider;
        TvqUniversalSyntaxServerType type;
    } kinds[] = {{"SQLite", ustSQLite},      {"PostgreSQL", ustPostgreSQL}, {"MySQL", ustMySQL},
                 {"InterBase", ustFirebird}, {"SQL Server", ustMSSQL},      {"ASE", ustSybase},
                 {"Access", ustMSAccess},    {"Oracle", ustOracle},         {"DB2", ustDB2}};
    const QString provider = FConnection->settings().providerName;
    for (const auto &kind : kinds) {
        if (provider.compare(QLatin1String(kind.provider), Qt::CaseInsensitive) == 0)
            return ServerDescriptorFor(kind.type);
    }
    return ServerDescriptorFor(ustUnknown);
}
