/*
 * Reads catalog rows into objects of a load target: tables, views, procedures and synonyms.
 * FetchObjects settles the default database and schemas, opens the rows, and for each row asks
 * virtual getters for kind, name, system flag and synonym target before handing the object to the
 * container. The variants layer derives kind and system flag from raw values, and the dataset
 * layer supplies those from bound columns. The last classes adapt single steps to particular
 * servers, and SQLWithFilter puts the filter into the statement text itself.
 */
#include "sqlcore/metadata/vqMetadataFetcherObjects.h"

#include "sqlcore/common/vqVariantUtils.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"
#include "sqlcore/metadata/vqMetadataLoadFilter.h"

// Markers that a statement can contain where a filter condition belongs, one for each object kind.
// SQLWithFilter finds them by exact text, so a changed marker has to be changed in the statements
// too.
const QString vqFilterPlaceholderTables = QStringLiteral("{D2A96EA6-30C3-45CB-9C88-C71927284386}");
const QString vqFilterPlaceholderViews = QStringLiteral("{ECDC625C-F3BD-4A65-AC25-828D3C06DAD0}");
const QString vqFilterPlaceholderProcedures = QStringLiteral("{C9B6D410-A51F-4FD8-9A70-F947D847697A}");
const QString vqFilterPlaceholderSynonyms = QStringLiteral("{9A785FEF-8428-4D8A-8059-21AA7B87C31E}");

void TvqBaseMetadataObjectsFetcher::GetObjectName(QString &schema, QString &name)
{
    schema.clear();
    name.clear();
}

void TvqBaseMetadataObjectsFetcher::GetSynonymTarget(QStringList &database, QString &schema, QString &name)
{
    database.clear();
    schema.clear();
    name.clear();
}

bool TvqBaseMetadataObjectsFetcher::SystemSchemasContain(const QString &schema) const
{
    for (const QString &system : SystemSchemas) {
        // System schemas are listed in SQL notation, so each is converted to a plain identifier
        // before it is compared with the schema read from a row.
        if (m_env.SameIdentifiers(m_env.IdentifierFromSQL(system), schema))
            return true;
    }
    return false;
}

void TvqBaseMetadataObjectsFetcher::FetchObjects(TvqMetadataLoadTarget &container,
                                                 const TvqMetadataFilter *filter,
                                                 const QStringList &databaseName)
{
    // Set before Open, because a query fetcher builds its statement there and SQLWithFilter reads
    // this member.
    Filter = filter;
    m_container = &container;
    // Lives until the function returns or throws, so its scope covers the added objects as well as
    // ObjectsFetched.
    TvqLoadTargetUpdate update(container);

    QStringList database = databaseName;
    // The caller's database takes precedence. Otherwise the container's default is used, and the
    // environment is asked only if the container has none yet.
    if (m_env.SupportsMultipleDatabases() && database.isEmpty()) {
        if (container.DefaultDatabaseName().isEmpty())
            container.SetDefaultDatabaseName(m_env.GetDefaultDatabaseName());
        database = container.DefaultDatabaseName();
    }
    if (m_env.SupportsSchemas() && container.DefaultSchemas().isEmpty())
        container.SetDefaultSchemas(m_env.GetDefaultSchemaNames());

    Open();
    try {
        First();
        const QString publicSchema = m_env.GetPublicSynonymSchema();
        const bool schemas = m_env.SupportsSchemas();
        // An abort request ends the loop normally, so Close and ObjectsFetched still run and the
        // objects added so far stay in the container.
        while (!Eof() && !container.AbortRequested()) {
            const TvqObjectKind kind = GetObjectClass();
            if (kind != TvqObjectKind::None) {
                TvqLoadedObject object;
                object.Kind = kind;
                object.System = IsSystem();
                GetObjectName(object.Schema, object.Name);
                if (!object.Name.isEmpty()) {
                    // This has to come before the public schema is cleared below, since an object
                    // with an empty schema is not checked against the system schemas.
                    if (!object.System && schemas && !object.Schema.isEmpty() && !SystemSchemas.isEmpty())
                        object.System = SystemSchemasContain(object.Schema);
                    // Objects in the public synonym schema are stored without a schema, as if
                    // unqualified.
                    if (!publicSchema.isEmpty() && !object.Schema.isEmpty() &&
                        m_env.SameIdentifiers(publicSchema, object.Schema))
                        object.Schema.clear();
                    object.Database = database;
                    object.ShortDescription = GetShortDescription();
                    object.LongDescription = GetLongDescription();
                    if (kind == TvqObjectKind::Synonym) {
                        GetSynonymTarget(object.RefDatabase, object.RefSchema, object.RefName);
                        // A target that names no database is taken to be in the synonym's own
                        // database.
                        if (object.RefDatabase.isEmpty())
                            object.RefDatabase = database;
                        if (!publicSchema.isEmpty() && m_env.SameIdentifiers(publicSchema, object.RefSchema))
                            object.RefSchema.clear();
                        // A synonym also counts as a system object when its target is in a system
                        // schema, even if its own schema is an ordinary one.
                        if (!object.System && schemas && !object.RefSchema.isEmpty() &&
                            !SystemSchemas.isEmpty())
                            object.System = SystemSchemasContain(object.RefSchema);
                    }
                    // The object is moved into the container and must not be used after this line.
                    // The filter goes along, because the statement need not have applied it.
                    container.AddObject(std::move(object), Filter);
                }
            }
            Next();
        }
    } catch (...) {
        Close();
        throw;
    }
    Close();
    // Reached only when no exception was raised; a failed load does not report its objects as
    // fetched.
    container.ObjectsFetched();
}

TvqObjectKind TvqBaseMetadataObjectsFetcherVariants::GetObjectClass()
{
    const QVariant v = GetTypeValue();
    // Invalid means that there is no type column. A null cell is valid and goes through the
    // comparisons below.
    if (!v.isValid())
        return DefaultObjectClass;
    // The first matching list wins, and a system type gives the same kind as its ordinary
    // counterpart; IsSystem tells them apart.
    if (VarIn(v, TableTypes) || VarIn(v, SystemTableTypes))
        return TvqObjectKind::Table;
    if (VarIn(v, ViewTypes) || VarIn(v, SystemViewTypes))
        return TvqObjectKind::View;
    if (VarIn(v, ProcedureTypes) || VarIn(v, SystemProcedureTypes))
        return TvqObjectKind::Procedure;
    if (VarIn(v, SynonymTypes) || VarIn(v, SystemSynonymTypes))
        return TvqObjectKind::Synonym;
    // A type found in no list gets the default class. If that is None, FetchObjects skips the row.
    return DefaultObjectClass;
}

// Asks three sources in order of precedence: the user flag, the system flag and the type. The
// first one present decides, even if a later one would disagree.
bool TvqBaseMetadataObjectsFetcherVariants::IsSystem()
{
    const QVariant user = GetUserFlagValue();
    if (user.isValid())
        return !VarIn(user, UserFlagValue);
    const QVariant system = GetSystemFlagValue();
    if (system.isValid())
        return VarIn(system, SystemFlagValue);
    const QVariant type = GetTypeValue();
    if (!type.isValid())
        return false;
    return VarIn(type, SystemTableTypes) || VarIn(type, SystemViewTypes) ||
           VarIn(type, SystemProcedureTypes) || VarIn(type, SystemSynonymTypes);
}

void TvqMetadataObjectFetcherFromDataset::UseTableListingColumns()
{
    // Presets for a table listing, to be applied before Open binds the columns. With them a row of
    // type "SYSTEM VIEW" becomes a view with the system flag set. SchemaColumn is left as it is.
    NameColumn = QStringLiteral("TABLE_NAME");
    TypeColumn = QStringLiteral("TABLE_TYPE");
    TableTypes = QStringLiteral("TABLE");
    SystemTableTypes = QStringLiteral("SYSTEM TABLE");
    ViewTypes = QStringLiteral("VIEW");
    SystemViewTypes = QStringLiteral("SYSTEM VIEW");
}

void TvqMetadataObjectFetcherFromDataset::Open()
{
    m_schema = BindDatasetColumn(Dataset, SchemaColumn, false);
    // Only the name has to exist. The other columns get -1 when unnamed or missing, and the
    // getters below turn that into an empty or invalid value.
    m_name = BindDatasetColumn(Dataset, NameColumn, true);
    m_type = BindDatasetColumn(Dataset, TypeColumn, false);
    m_systemFlag = BindDatasetColumn(Dataset, SystemFlagColumn, false);
    m_userFlag = BindDatasetColumn(Dataset, UserFlagColumn, false);
    m_shortDescription = BindDatasetColumn(Dataset, ShortDescriptionColumn, false);
    m_longDescription = BindDatasetColumn(Dataset, LongDescriptionColumn, false);
    m_synonymTarget = BindDatasetColumn(Dataset, SynonymTargetColumn, false);
    m_synonymTargetDatabase = BindDatasetColumn(Dataset, SynonymTargetDatabaseColumn, false);
    m_synonymTargetSchema = BindDatasetColumn(Dataset, SynonymTargetSchemaColumn, false);
    m_synonymTargetName = BindDatasetColumn(Dataset, SynonymTargetNameColumn, false);
}

void TvqMetadataObjectFetcherFromDataset::First()
{
    if (Dataset != nullptr)
        Dataset->First();
}

bool TvqMetadataObjectFetcherFromDataset::Eof()
{
    return Dataset == nullptr || Dataset->Eof();
}

void TvqMetadataObjectFetcherFromDataset::Next()
{
    if (Dataset != nullptr)
        Dataset->Next();
}

QString TvqMetadataObjectFetcherFromDataset::ColumnText(int column) const
{
    // A missing column and an empty cell look the same to callers of this method; ColumnValue
    // keeps them apart.
    return column < 0 ? QString() : Trimmed(Dataset->Text(column));
}

QVariant TvqMetadataObjectFetcherFromDataset::ColumnValue(int column) const
{
    if (column < 0)
        return {};
    const QVariant v = Dataset->Value(column);
    // A null cell becomes a valid variant holding nullptr. Callers use isValid to ask whether the
    // column exists, so a null user flag still decides IsSystem instead of passing the question
    // on.
    return v.isNull() ? QVariant::fromValue(nullptr) : v;
}

void TvqMetadataObjectFetcherFromDataset::GetObjectName(QString &schema, QString &name)
{
    name = ColumnText(m_name);
    const QString s = ColumnText(m_schema);
    if (!s.isEmpty())
        schema = s;
}

void TvqMetadataObjectFetcherFromDataset::GetSynonymTarget(QStringList &database, QString &schema,
                                                           QString &name)
{
    // Separate target columns take precedence over a combined one, and a bound name column alone
    // is enough to choose them.
    if (m_synonymTargetName >= 0) {
        name = ColumnText(m_synonymTargetName);
        const QString s = ColumnText(m_synonymTargetSchema);
        if (!s.isEmpty())
            schema = s;
        const QString d = ColumnText(m_synonymTargetDatabase);
        if (!d.isEmpty())
            database.append(d);
    } else if (m_synonymTarget >= 0) {
        // The parts are taken from the right. With schemas, the parts db, dbo, orders give name
        // orders, schema dbo and database db. Without schemas, db and orders give name orders and
        // database db.
        QStringList parts = SplitQualifiedName(ColumnText(m_synonymTarget), m_env);
        if (!parts.isEmpty())
            name = parts.takeLast();
        if (m_env.SupportsSchemas() && !parts.isEmpty())
            schema = parts.takeLast();
        // Whatever is left is the database, which may have several parts or none; FetchObjects
        // replaces an empty one with the synonym's own.
        database = parts;
    }
}

QString TvqMetadataObjectFetcherFromDataset::GetShortDescription()
{
    return m_shortDescription < 0 ? QString() : Dataset->Text(m_shortDescription);
}

QString TvqMetadataObjectFetcherFromDataset::GetLongDescription()
{
    return m_longDescription < 0 ? QString() : Dataset->Text(m_longDescription);
}

QVariant TvqMetadataObjectFetcherFromDataset::GetTypeValue()
{
    return ColumnValue(m_type);
}

QVariant TvqMetadataObjectFetcherFromDataset::GetSystemFlagValue()
{
    return ColumnValue(m_systemFlag);
}

QVariant TvqMetadataObjectFetcherFromDataset::GetUserFlagValue()
{
    return ColumnValue(m_userFlag);
}

TvqMetadataObjectFetcherFromQuery::~TvqMetadataObjectFetcherFromQuery() = default;

QString TvqMetadataObjectFetcherFromQuery::SQLWithFilter() const
{
    // The replacement works on a copy, so SQL keeps its markers and can be run again with another
    // filter.
    QString sql = SQL;
    const struct
    {
        const QString &placeholder;
        TvqObjectKind kind;
    } kinds[] = {{vqFilterPlaceholderTables, TvqObjectKind::Table},
                 {vqFilterPlaceholderViews, TvqObjectKind::View},
                 {vqFilterPlaceholderProcedures, TvqObjectKind::Procedure},
                 {vqFilterPlaceholderSynonyms, TvqObjectKind::Synonym}};
    for (const auto &k : kinds) {
        if (!sql.contains(k.placeholder))
            continue;
        // The condition is built from the column names the fetcher also binds, so SchemaColumn and
        // NameColumn must be usable inside the statement and not just in its result.
        const QString condition =
            FilterCondition(Filter, m_env.UpperFunctionName(), SchemaColumn, NameColumn, k.kind);
        // A kind without a condition gets one that is true for each row, so "WHERE" followed by a
        // marker stays valid SQL.
        sql.replace(k.placeholder, condition.isEmpty() ? QStringLiteral("(0=0)") : condition);
    }
    return sql;
}

void TvqMySQLMetadataObjectFetcherFromQuery::Open()
{
    TvqMetadataObjectFetcherFromQuery::Open();
    // The first column serves as the name whatever it is called. This has to follow the base Open,
    // which binds m_name itself.
    if (Dataset != nullptr && Dataset->FieldCount() > 0)
        m_name = 0;
}

bool TvqPgSQLMetadataObjectFetcherFromQuery::IsSystem()
{
    // The name prefix replaces the flag and type tests of the base class: "pg_class" is a system
    // object. The comparison is case-sensitive and reads the text untrimmed. FetchObjects can
    // still mark other objects as system by their schema.
    return m_name >= 0 && Dataset->Text(m_name).startsWith(QLatin1String("pg_"));
}

TvqObjectKind TvqIfxSQLMetadataObjectFetcherFromQuery::GetObjectClass()
{
    if (m_type >= 0) {
        // The codes are compared exactly, so a padded value such as "T " matches only when
        // TrimValues is set.
        const QString type = ColumnText(m_type);
        if (type == QLatin1String("T"))
            return TvqObjectKind::Table;
        // Two type codes lead to a view here. Other codes go on to the type lists and the default
        // class of the base method.
        if (type == QLatin1String("V") || type == QLatin1String("S"))
            return TvqObjectKind::View;
    }
    return TvqMetadataObjectFetcherFromQuery::GetObjectClass();
}
