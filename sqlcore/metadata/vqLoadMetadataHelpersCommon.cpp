/*
 * Runs catalog statements, handles database names as written, and loads objects and relations
 * through the standard information_schema views. SetDatabaseName stores a name as parallel lists
 * of texts and quoted flags, ServerDatabaseName turns them into the server's spelling, and
 * DatabasePrefix makes the SQL prefix for catalog views. Both information_schema loaders first ask
 * for the connection's own catalog, so that a prefix appears only for another database, then give
 * a fetcher the statement and its column names. TryRun and FirstValue turn a failed statement into
 * an empty result, so probing a server needs no exception handling.
 */
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqLoadMetadataHelpersPrivate.h"
#include "sqlcore/metadata/vqMetadataFetcherObjects.h"
#include "sqlcore/metadata/vqMetadataFetcherRelations.h"

#include <QRegularExpression>

using namespace vqLoadDetail;

namespace vqLoadDetail {

// The aliases here are a contract with the relation statements, which must return exactly these
// six names plus the ordinal passed in. The database columns are not set here; a caller whose
// statement returns them sets them afterwards.
void RelationColumns(TvqMetadataRelationsFetcherFromQuery &fetcher, const QString &ordinal)
{
    fetcher.PKSchemaColumn = QStringLiteral("PK_SCHEMA_NAME");
    fetcher.PKTableColumn = QStringLiteral("PK_TABLE_NAME");
    fetcher.PKFieldColumn = QStringLiteral("PK_FIELD_NAME");
    fetcher.FKSchemaColumn = QStringLiteral("FK_SCHEMA_NAME");
    fetcher.FKTableColumn = QStringLiteral("FK_TABLE_NAME");
    fetcher.FKFieldColumn = QStringLiteral("FK_FIELD_NAME");
    fetcher.OrdinalColumn = ordinal;
}

// Null covers both a connection that cannot run SQL and a statement that threw, so callers must
// test the pointer before using it. Only exceptions derived from std::exception are absorbed.
std::unique_ptr<TvqMetadataDataset> TryRun(TvqMetadataLoadEnvironment &env, const QString &sql,
                                           const TvqParams &params)
{
    if (!env.CanExecSQL())
        return nullptr;
    try {
        return env.ExecSQLDataset(sql, params);
    } catch (const std::exception &e) {
        // Probes and reads of defaults fail as a matter of course on servers of other kinds.
        qCDebug(lcMetadataLoad) << "catalog statement failed:" << LoggableFailure(e);
        return nullptr;
    }
}

// An invalid QVariant comes back when the statement failed, gave no rows or has no columns.
// Callers test isNull() and so need not tell these cases apart.
QVariant FirstValue(TvqMetadataLoadEnvironment &env, const QString &sql, const TvqParams &params)
{
    auto dataset = TryRun(env, sql, params);
    if (!dataset || dataset->Eof() || dataset->FieldCount() == 0)
        return {};
    return dataset->Value(0);
}

namespace {

// A part with no flag counts as quoted, so a name given without flags is used exactly as it
// stands. With two names and one flag, part 1 is taken as quoted.
bool WrittenQuoted(const TvqLoadMetadataArgs &args, int part)
{
    return part >= args.DatabaseQuoted.size() || args.DatabaseQuoted.at(part);
}

} // namespace

// Quoted parts are kept letter for letter and the others go through IdentifierFromSQL. The result
// has the same number and order of parts as args.DatabaseName, which DatabaseNameSQL relies on
// when it indexes both lists together.
QStringList ServerDatabaseName(const TvqLoadMetadataArgs &args)
{
    QStringList parts = args.DatabaseName;
    for (int i = 0; i < parts.size(); ++i) {
        if (!WrittenQuoted(args, i))
            parts[i] = args.Env->IdentifierFromSQL(parts.at(i));
    }
    return parts;
}

// An unquoted plain word is written as typed, leaving the server to apply its own case rules. Any
// other part is quoted from its server spelling, because quoting the typed text could name a
// different database where case is folded.
QString DatabaseNameSQL(const TvqLoadMetadataArgs &args)
{
    // The first character may not be a digit, so an unquoted shop_1 passes as typed while 1shop
    // goes to QuoteIdentifier. Being static, the pattern is built once.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    const QStringList server = ServerDatabaseName(args);
    QStringList written;
    for (int i = 0; i < server.size(); ++i) {
        const QString &typed = args.DatabaseName.at(i);
        written.append(!WrittenQuoted(args, i) && plain.match(typed).hasMatch()
                           ? typed
                           : args.Env->QuoteIdentifier(server.at(i)));
    }
    return written.join(QLatin1Char('.'));
}

// An empty result means the current database, and an unknown default name is treated the same way.
// Otherwise the text ends in a dot, so callers can put it straight before a view name. With
// default shop, the name shop gives nothing and an unquoted archive gives "archive.".
QString DatabasePrefix(const TvqLoadMetadataArgs &args, const QStringList &defaultName)
{
    if (args.DatabaseName.isEmpty() || defaultName.isEmpty() ||
        args.Env->SameNames(ServerDatabaseName(args), defaultName))
        return {};
    return DatabaseNameSQL(args) + QLatin1Char('.');
}

void LogFailure(const char *what, const std::exception &e)
{
    qCInfo(lcMetadataLoad) << what << "failed:" << LoggableFailure(e);
}

} // namespace vqLoadDetail

// Both lists are cleared and refilled together so that index i means the same part in each. A null
// name leaves them empty, which DatabasePrefix reads as the current database.
void SetDatabaseName(TvqLoadMetadataArgs &args, const TSQLQualifiedName *name)
{
    args.DatabaseName.clear();
    args.DatabaseQuoted.clear();
    // Parts are stored rightmost first.
    for (int i = name == nullptr ? -1 : name->GetCount() - 1; i >= 0; --i) {
        // Walking down from the last item restores the written order: for a.b, item 1 is a and
        // item 0 is b, giving the list a, b.
        const TastToken *part = name->GetItem(i);
        const auto *identifier = dynamic_cast<const TastTokenIdentifier *>(part);
        args.DatabaseName.append(part->Text());
        // A token that is not an identifier is flagged as quoted, so its text is later used
        // without case conversion.
        args.DatabaseQuoted.append(identifier == nullptr || identifier->CaseSensitive());
    }
}

// Types are judged from the values of the current row, so with no row there is nothing to examine
// and column 0 is assumed. The result is -1 when there are no columns, or when the row holds no
// text, so callers must check it before reading.
int FindFirstTextField(const TvqMetadataDataset &dataset)
{
    if (dataset.Eof())
        return dataset.FieldCount() > 0 ? 0 : -1;
    for (int i = 0; i < dataset.FieldCount(); ++i) {
        const int type = dataset.Value(i).typeId();
        if (type == QMetaType::QString || type == QMetaType::QByteArray)
            return i;
    }
    return -1;
}

QString GetFieldText(const TvqMetadataDataset &dataset, int field)
{
    return dataset.Text(field);
}

// The unprefixed view describes the connection's own catalog, and the first row supplies its name.
// An empty list means the name is unknown, not that the server has no catalog.
QStringList InformationSchemaGetDefaultDatabaseName(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL() || !env.ObjectExists(QStringLiteral("information_schema.tables")))
        return {};
    const QVariant v =
        FirstValue(env, QStringLiteral("select distinct cast(table_catalog as varchar(255)) as "
                                       "CATALOG_NAME from information_schema.tables"));
    return v.isNull() ? QStringList() : QStringList{v.toString()};
}

// The result depends on the tables statement alone: if the views are absent or their statement
// fails, the tables already loaded stay and the call still returns true.
bool InformationSchemaLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL() || !env.ObjectExists(QStringLiteral("information_schema.tables")))
        return false;
    const QString prefix = DatabasePrefix(args, InformationSchemaGetDefaultDatabaseName(env));
    TvqParams params;
    QString condition;
    // The prefix and the catalog filter go together. The filter compares a value, so it binds the
    // server's spelling, while the prefix is SQL text. Both statements below share the condition
    // and its parameter.
    if (!prefix.isEmpty()) {
        condition = QStringLiteral(" where TABLE_CATALOG=:CATALOG");
        params.emplace_back(QStringLiteral("CATALOG"), ServerDatabaseName(args).join(QLatin1Char('.')));
    }
    {
        TvqMetadataObjectFetcherFromQuery tables(env);
        tables.SQL =
            QStringLiteral("select cast(table_schema as varchar(255)) as TABLE_SCHEMA, cast(table_name as "
                           "varchar(255)) as TABLE_NAME, cast(table_type as varchar(255)) as TABLE_TYPE "
                           "from ") +
            prefix + QStringLiteral("information_schema.tables") + condition;
        tables.Params = params;
        tables.SchemaColumn = QStringLiteral("TABLE_SCHEMA");
        tables.NameColumn = QStringLiteral("TABLE_NAME");
        tables.TypeColumn = QStringLiteral("TABLE_TYPE");
        tables.TableTypes = QVariantList{QStringLiteral("TABLE"), QStringLiteral("BASE TABLE")};
        tables.SystemTableTypes = QStringLiteral("SYSTEM TABLE");
        if (!TryExecute(tables, "information schema tables"))
            return false;
        tables.FetchObjects(*args.Container, args.Filter, args.DatabaseName);
    }
    if (env.ObjectExists(QStringLiteral("information_schema.views"))) {
        TvqMetadataObjectFetcherFromQuery views(env);
        views.SQL =
            QStringLiteral("select cast(table_schema as varchar(255)) as TABLE_SCHEMA, cast(table_name as "
                           "varchar(255)) as TABLE_NAME from ") +
            prefix + QStringLiteral("information_schema.views") + condition;
        views.Params = params;
        views.SchemaColumn = QStringLiteral("TABLE_SCHEMA");
        views.NameColumn = QStringLiteral("TABLE_NAME");
        // This statement returns no type column, so each row takes its class from this default.
        views.DefaultObjectClass = TvqObjectKind::View;
        if (TryExecute(views, "information schema views"))
            views.FetchObjects(*args.Container, args.Filter, args.DatabaseName);
    }
    return true;
}

// Key columns are paired through POSITION_IN_UNIQUE_CONSTRAINT, not by equal ordinals. If the
// first foreign key column refers to the second column of the unique key, its position there is 2
// and it joins the pf row with ordinal 2.
bool InformationSchemaLoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL() ||
        !env.ObjectExists(QStringLiteral("information_schema.referential_constraints")) ||
        !env.ObjectExists(QStringLiteral("information_schema.key_column_usage")))
        return false;
    const QString prefix = DatabasePrefix(args, InformationSchemaGetDefaultDatabaseName(env));
    // Ordered by constraint, then position, so each key's rows are contiguous and in key order.
    QString sql = QStringLiteral(
        "select  cast(pf.TABLE_CATALOG as varchar(255)) as PK_TABLE_DATABASE, cast(pf.TABLE_SCHEMA as "
        "varchar(255)) as PK_SCHEMA_NAME, cast(pf.TABLE_NAME as varchar(255)) as PK_TABLE_NAME, "
        "cast(pf.COLUMN_NAME as varchar(255)) as PK_FIELD_NAME, cast(ff.TABLE_CATALOG as varchar(255)) as "
        "FK_TABLE_DATABASE, cast(ff.TABLE_SCHEMA as varchar(255)) as FK_SCHEMA_NAME, cast(ff.TABLE_NAME as "
        "varchar(255)) as FK_TABLE_NAME, cast(ff.COLUMN_NAME as varchar(255)) as FK_FIELD_NAME, "
        "ff.ORDINAL_POSITION as ORDINAL from %0:sINFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS rc, "
        "%0:sINFORMATION_SCHEMA.KEY_COLUMN_USAGE ff, %0:sINFORMATION_SCHEMA.KEY_COLUMN_USAGE pf where "
        "(rc.CONSTRAINT_NAME=ff.CONSTRAINT_NAME)and (rc.CONSTRAINT_SCHEMA=ff.CONSTRAINT_SCHEMA)and "
        "(rc.CONSTRAINT_CATALOG=ff.CONSTRAINT_CATALOG)and (rc.UNIQUE_CONSTRAINT_NAME=pf.CONSTRAINT_NAME)and "
        "(rc.UNIQUE_CONSTRAINT_SCHEMA=pf.CONSTRAINT_SCHEMA)and "
        "(rc.UNIQUE_CONSTRAINT_CATALOG=pf.CONSTRAINT_CATALOG)"
        "and (ff.POSITION_IN_UNIQUE_CONSTRAINT=pf.ORDINAL_POSITION) order by ff.CONSTRAINT_SCHEMA, "
        "ff.CONSTRAINT_NAME, ff.ORDINAL_POSITION");
    // The marker stands directly before each view name, so the prefix must bring its own dot. An
    // empty prefix just removes the markers.
    sql.replace(QLatin1String("%0:s"), prefix);
    TvqMetadataRelationsFetcherFromQuery fetcher(env);
    fetcher.SQL = sql;
    RelationColumns(fetcher, QStringLiteral("ORDINAL"));
    fetcher.PKDatabaseColumn = QStringLiteral("PK_TABLE_DATABASE");
    fetcher.FKDatabaseColumn = QStringLiteral("FK_TABLE_DATABASE");
    return RunRelations(fetcher, args, "information schema relations");
}
