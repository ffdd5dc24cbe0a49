// Catalog routines of MySQL/MariaDB, PostgreSQL, SQLite, InterBase and Firebird.
#include "sqlcore/metadata/vqLoadMetadataHelpersPrivate.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataFetcherObjects.h"
#include "sqlcore/metadata/vqMetadataFetcherRelations.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"

#include <QRegularExpression>

using namespace vqLoadDetail;

// ---- MySQL and MariaDB ----

int MySQLIsSupportConnectedServer(TvqMetadataLoadEnvironment &env)
{
    // Answers 3 when no SQL can be run, 2 when the probe runs and 0 when it fails. The returned
    // row is not looked at, because a server that lacks these two functions already rejects the
    // statement.
    if (!env.CanExecSQL())
        return 3;
    return TryRun(env, QStringLiteral("select DATABASE() as `database`, VERSION() as `version`")) ? 2 : 0;
}

// Packs the first three runs of digits into one number: "8.0.36-log" gives 8, 0 and 36, so 80000 +
// 0 + 36 = 80036. Whatever stands between or after the runs is ignored.
int MySQLVersionToInt(const QString &text)
{
    QStringList parts;
    int i = 0;
    const int n = int(text.size());
    // Each pass skips to the next digit and collects one run. It appends even an empty run, so
    // parts holds three entries however short the text is, and the at(1) and at(2) below stay in
    // range.
    for (int part = 0; part < 3; ++part) {
        while (i < n && !text.at(i).isDigit())
            ++i;
        QString digits;
        while (i < n && text.at(i).isDigit())
            digits += text.at(i++);
        parts.append(digits);
    }
    // A text without digits has no major number. The exception is caught in MySQLGetServerVersion,
    // which then falls back to its default.
    if (parts.at(0).isEmpty())
        throw EvqDatasetError(text + QStringLiteral(" is invalid version value"));
    int version = parts.at(0).toInt() * 10000;
    // A one-digit part is weighted ten times higher than a longer one, so 5.7.3 gives 50000 + 7000
    // + 30 = 57030. With parts of up to two digits, major version 4 stays at or below 49999
    // (4.99.99), which is the limit the callers test.
    if (!parts.at(1).isEmpty())
        version += parts.at(1).toInt() * (parts.at(1).size() == 1 ? 1000 : 100);
    if (!parts.at(2).isEmpty())
        version += parts.at(2).toInt() * (parts.at(2).size() == 1 ? 10 : 1);
    return version;
}

int MySQLGetServerVersion(TvqMetadataLoadEnvironment &env)
{
    // Both 0 and the 30000 used below lie under the 49999 limit, so an unknown version makes the
    // object loader use "show tables" and the relation loader give up.
    if (!env.CanExecSQL())
        return 0;
    auto dataset = env.ExecSQLDataset(QStringLiteral("select version()"), {});
    // Eof and FieldCount are tested before Text(0), so the text is read only when there is a row
    // with a column.
    if (!dataset || dataset->Eof() || dataset->FieldCount() == 0 || dataset->Text(0).isEmpty())
        return 30000;
    try {
        return MySQLVersionToInt(dataset->Text(0));
    } catch (const std::exception &e) {
        LogFailure("MySQL version", e);
        return 30000;
    }
}

QStringList MySQLGetDefaultDatabaseName(TvqMetadataLoadEnvironment &env)
{
    // DATABASE() is NULL while no database is selected, and FirstValue also answers null on a
    // failed query. Both come out as an empty list, which the callers take as "no default known".
    const QVariant v = FirstValue(env, QStringLiteral("select DATABASE()"));
    if (v.isNull() || v.toString().isEmpty())
        return {};
    return {v.toString()};
}

bool MySQLGetDatabasesList(TvqMetadataLoadEnvironment &env, QStringList &list)
{
    if (!env.CanExecSQL())
        return false;
    TvqMetadataDatabasesFetcherFromQuery fetcher(env);
    fetcher.SQL = QStringLiteral("show databases");
    fetcher.NameColumn = QStringLiteral("DATABASE");
    // The query runs here and its rows are read afterwards. On failure the method leaves before
    // touching the caller's list.
    if (!TryExecute(fetcher, "MySQL databases"))
        return false;
    fetcher.FetchDatabases(list);
    return true;
}

// Works on one database at a time. Without a database name it calls itself with the default
// database or, failing that, once for each database on the server. Those calls carry a name that
// is not empty, so the recursion goes one level deep.
bool MySQLLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    TvqMetadataLoadTarget &container = *args.Container;
    if (!env.CanExecSQL())
        return false;
    // Filled only when still empty, so a default that the container already has is kept. It must
    // be known before the recursion below and before the comparison that decides how the objects
    // are named.
    if (container.DefaultDatabaseName().isEmpty())
        container.SetDefaultDatabaseName(MySQLGetDefaultDatabaseName(env));
    if (args.DatabaseName.isEmpty()) {
        // Changing the copy leaves the caller's arguments as they were, while the environment, the
        // container and the filter are carried over to every nested call.
        TvqLoadMetadataArgs each = args;
        if (container.DefaultDatabaseName().isEmpty()) {
            QStringList databases;
            // The result can be ignored: after a failure the list is empty, the loop does not run
            // and the answer is false.
            MySQLGetDatabasesList(env, databases);
            bool any = false;
            for (const QString &database : databases) {
                each.DatabaseName = QStringList{database};
                // The call stands left of "||" on purpose. With the operands swapped, the first
                // success would short-circuit the rest and the remaining databases would not be
                // loaded.
                any = MySQLLoadMetadataObjects(each) || any;
            }
            return any;
        }
        each.DatabaseName = container.DefaultDatabaseName();
        return MySQLLoadMetadataObjects(each);
    }
    // Above 49999 means version 5 or later, where information_schema can tell tables from views.
    // Older servers, and those where the catalog is not found, go on to "show tables" below.
    if (MySQLGetServerVersion(env) > 49999 && env.ObjectExists(QStringLiteral("information_schema.tables"))) {
        TvqMetadataObjectFetcherFromQuery fetcher(env);
        // Equality, not LIKE: "_" and "%" are ordinary characters of a database name.
        fetcher.SQL = QStringLiteral("select table_name,table_type from information_schema.tables where "
                                     "table_schema = :DATABASE_NAME");
        // The name is bound as a value, so it has to be in the form the server stores, not as it
        // was typed. The empty case has returned above, so there is a last part to take.
        fetcher.Params.emplace_back(QStringLiteral("DATABASE_NAME"), ServerDatabaseName(args).last());
        fetcher.NameColumn = QStringLiteral("table_name");
        fetcher.TypeColumn = QStringLiteral("table_type");
        // These are the texts that table_type is matched against, and they sort each row into
        // table or view, system or user.
        fetcher.TableTypes = QStringLiteral("BASE TABLE");
        fetcher.SystemTableTypes = QStringLiteral("SYSTEM TABLE");
        fetcher.ViewTypes = QStringLiteral("VIEW");
        fetcher.SystemViewTypes = QStringLiteral("SYSTEM VIEW");
        if (!TryExecute(fetcher, "MySQL objects"))
            return false;
        // Objects of the default database are fetched with an empty database name and all others
        // with the name as it was given. The comparison uses the server's form of the name, so
        // differences in typing do not make the default look foreign.
        const bool isDefault = env.SameNames(ServerDatabaseName(args), container.DefaultDatabaseName());
        fetcher.FetchObjects(container, args.Filter, isDefault ? QStringList() : args.DatabaseName);
        return true;
    }
    TvqMySQLMetadataObjectFetcherFromQuery fetcher(env);
    // "show tables" takes an identifier here and not a bound value, so the name goes into the text
    // in its SQL form.
    fetcher.SQL = QStringLiteral("show tables from ") + DatabaseNameSQL(args);
    // The statement returns names without a type, so everything found this way is loaded as a
    // table.
    fetcher.DefaultObjectClass = TvqObjectKind::Table;
    if (!TryExecute(fetcher, "MySQL show tables"))
        return false;
    fetcher.FetchObjects(container, args.Filter, args.DatabaseName);
    return true;
}

bool MySQLLoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    // The checks run from cheap to costly, and the version test comes before the lookup because
    // information_schema arrived with MySQL 5. There is no older way to read keys, so the answer
    // is then false.
    if (!env.CanExecSQL() || MySQLGetServerVersion(env) <= 49999 ||
        !env.ObjectExists(QStringLiteral("information_schema.key_column_usage")))
        return false;
    QStringList database = args.DatabaseName;
    if (database.isEmpty())
        database = MySQLGetDefaultDatabaseName(env);
    TvqMetadataRelationsFetcherFromQuery fetcher(env);
    // A condition that is true for each row keeps the text after "and" valid when no database is
    // known. The keys of all visible databases are loaded in that case.
    QString condition = QStringLiteral("(0=0)");
    if (!database.isEmpty()) {
        // TABLE_SCHEMA belongs to the referencing table. A key from this database into another is
        // therefore found, but one from another database into this one is not.
        condition = QStringLiteral("(kcu.TABLE_SCHEMA = :DATABASE_NAME)");
        fetcher.Params.emplace_back(QStringLiteral("DATABASE_NAME"), database.last());
    }
    // Ordered by constraint, then position: each key's rows are contiguous and in key order.
    fetcher.SQL =
        QStringLiteral(
            "select  cast(kcu.REFERENCED_TABLE_SCHEMA as char(255)) as PK_TABLE_DATABASE,  "
            "cast(kcu.REFERENCED_TABLE_NAME as char(255)) as PK_TABLE_NAME,  "
            "cast(kcu.REFERENCED_COLUMN_NAME as char(255)) as PK_FIELD_NAME,  cast(kcu.TABLE_SCHEMA as "
            "char(255)) as FK_TABLE_DATABASE,  cast(kcu.TABLE_NAME as char(255)) as FK_TABLE_NAME,  "
            "cast(kcu.COLUMN_NAME as char(255)) as FK_FIELD_NAME,  kcu.ORDINAL_POSITION as ORDINAL from  "
            "INFORMATION_SCHEMA.KEY_COLUMN_USAGE kcu where  (kcu.REFERENCED_COLUMN_NAME is not null)and  ") +
        condition +
        QStringLiteral(" order by   PK_TABLE_DATABASE,   PK_TABLE_NAME,   FK_TABLE_DATABASE,   "
                       "FK_TABLE_NAME,   kcu.CONSTRAINT_NAME,   ORDINAL");
    // The names must match the aliases in the select list above. That query also drops rows
    // without a referenced column, because the same catalog view lists primary and unique keys.
    fetcher.PKDatabaseColumn = QStringLiteral("PK_TABLE_DATABASE");
    fetcher.PKTableColumn = QStringLiteral("PK_TABLE_NAME");
    fetcher.PKFieldColumn = QStringLiteral("PK_FIELD_NAME");
    fetcher.FKDatabaseColumn = QStringLiteral("FK_TABLE_DATABASE");
    fetcher.FKTableColumn = QStringLiteral("FK_TABLE_NAME");
    fetcher.FKFieldColumn = QStringLiteral("FK_FIELD_NAME");
    fetcher.OrdinalColumn = QStringLiteral("Ordinal");
    // Nothing has been sent to the server until this call, which runs the query and then reads the
    // rows into the container. All fetcher settings have to be made before it.
    return RunRelations(fetcher, args, "MySQL relations");
}

// ---- PostgreSQL ----

int PostgreSQLIsSupportConnectedServer(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 3;
    // The cast cuts the version text to its first ten characters, and "PostgreSQL" has exactly
    // ten: "PostgreSQL 15.3 on ..." becomes "PostgreSQL". The subselect makes the statement fail
    // on servers without pg_catalog.
    auto dataset = TryRun(env, QStringLiteral("select cast(version() as char(10)), (select 1 from "
                                              "pg_catalog.pg_class limit 1) as t"));
    if (!dataset)
        return 0;
    if (dataset->Eof())
        return 1;
    // Equality works only because of the cast to ten characters. A server that has the catalog but
    // gives another name gets 1 instead of 2.
    return dataset->Text(0) == QLatin1String("PostgreSQL") ? 2 : 1;
}

QStringList PostgreSQLGetDefaultDatabaseName(TvqMetadataLoadEnvironment &env)
{
    // current_database() has the type name, and the cast turns it into ordinary text for the
    // dataset.
    const QVariant v = FirstValue(env, QStringLiteral("select cast(current_database() as varchar(255))"));
    return v.isNull() ? QStringList() : QStringList{v.toString()};
}

bool PostgreSQLGetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas)
{
    // One row per schema instead of a ";"-joined text: schema names may contain ";".
    auto dataset = TryRun(env, QStringLiteral("select cast(s as varchar(255)) from "
                                              "unnest(current_schemas(true)) as s"));
    // Only a failed query answers false. A query without usable rows answers true and adds
    // nothing.
    if (!dataset)
        return false;
    // The rows follow the search path. Passing true to current_schemas brings in schemas that are
    // searched implicitly, such as pg_catalog. Names are appended to what the caller's list
    // already holds.
    for (; !dataset->Eof(); dataset->Next()) {
        if (!dataset->IsNull(0))
            schemas.append(dataset->Text(0));
    }
    return true;
}

bool PostgreSQLGetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas,
                              const QStringList &databaseName)
{
    // A PostgreSQL connection reads the catalog of its own database only, so a request that names
    // a database is refused, even if the name is that of the current one.
    if (!env.CanExecSQL() || !databaseName.isEmpty())
        return false;
    TvqMetadataSchemasFetcherFromQuery fetcher(env);
    fetcher.SQL = QStringLiteral("select nspname as name from pg_catalog.pg_namespace order by name");
    fetcher.NameColumn = QStringLiteral("name");
    if (!TryExecute(fetcher, "PostgreSQL schemas"))
        return false;
    fetcher.FetchSchemas(schemas);
    return true;
}

bool PostgreSQLLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL() || !args.DatabaseName.isEmpty() ||
        !env.ObjectExists(QStringLiteral("pg_catalog.pg_class")))
        return false;
    // The query wraps its select in a derived table q so that the filter placeholders can work
    // with the output names SCHEMANAME and TABLENAME, which a where clause on the same level could
    // not see.
    TvqPgSQLMetadataObjectFetcherFromQuery fetcher(env);
    // Partitioned tables ('p') are tables and materialized views ('m') are views.
    fetcher.SQL =
        QStringLiteral("select * from (select ns.nspname as SCHEMANAME, c.relname as TABLENAME, "
                       "cast(c.relkind as char(1)) as TABLETYPE  from pg_catalog.pg_class c    inner join "
                       "pg_catalog.pg_namespace ns on c.relnamespace=ns.oid) q where (q.TABLETYPE in "
                       "('v','m') and ") +
        vqFilterPlaceholderViews + QStringLiteral(")or   (q.TABLETYPE in ('r','p') and ") +
        vqFilterPlaceholderTables + QStringLiteral(")");
    fetcher.SchemaColumn = QStringLiteral("SCHEMANAME");
    fetcher.NameColumn = QStringLiteral("TABLENAME");
    fetcher.TypeColumn = QStringLiteral("TABLETYPE");
    // These letters repeat the ones in the where clause. A relkind added to the query has to be
    // added to one of the two lists as well, or the row arrives with a type that neither list
    // knows.
    fetcher.ViewTypes = QVariantList{QStringLiteral("v"), QStringLiteral("m")};
    fetcher.TableTypes = QVariantList{QStringLiteral("r"), QStringLiteral("p")};
    fetcher.DefaultObjectClass = TvqObjectKind::Table;
    fetcher.SystemSchemas = QStringList{QStringLiteral("pg_catalog"), QStringLiteral("information_schema")};
    // The statement contains filter placeholders, so the filter is handed over before RunObjects
    // executes it.
    fetcher.Filter = args.Filter;
    return RunObjects(fetcher, args, "PostgreSQL objects");
}

bool PostgreSQLLoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    // Unlike the object loader, this accepts a database name as long as it is the current
    // database. When the current name cannot be read, the comparison is skipped and loading goes
    // on.
    if (!args.DatabaseName.isEmpty()) {
        const QStringList current = PostgreSQLGetDefaultDatabaseName(env);
        if (!current.isEmpty() && !env.SameNames(ServerDatabaseName(args), current))
            return false;
    }
    if (!env.CanExecSQL())
        return false;
    // One row per column pair, paired by position in the constraint (conkey[i] references confkey[i]),
    // ordered by constraint then position.
    TvqMetadataRelationsFetcherFromQuery fetcher(env);
    // Unnesting both arrays in one call keeps them in step: a key (a, b) referencing (x, y) gives
    // a-x with position 1 and b-y with position 2, not four combinations. The aliases kt, kn and
    // ka belong to the referencing table, ft, fn and fa to the referenced one. Both ends use
    // current_database() because a foreign key cannot leave its database.
    fetcher.SQL = QStringLiteral(
        "select current_database() as FK_TABLE_DATABASE, kn.nspname as FK_TABLE_SCHEMA, kt.relname as "
        "FK_TABLE_NAME, ka.attname as FK_FIELD_NAME, current_database() as PK_TABLE_DATABASE, fn.nspname as "
        "PK_TABLE_SCHEMA, ft.relname as PK_TABLE_NAME, fa.attname as PK_FIELD_NAME, cast(k.ord as integer) "
        "as "
        "ORDINAL from pg_catalog.pg_constraint c cross join lateral unnest(c.conkey, c.confkey) with "
        "ordinality as "
        "k(fk_attnum, pk_attnum, ord) inner join pg_catalog.pg_class kt on c.conrelid=kt.oid inner join "
        "pg_catalog.pg_namespace kn on kt.relnamespace=kn.oid inner join pg_catalog.pg_class ft on "
        "c.confrelid=ft.oid inner join pg_catalog.pg_namespace fn on ft.relnamespace=fn.oid inner join "
        "pg_catalog.pg_attribute ka on ka.attrelid=kt.oid and ka.attnum=k.fk_attnum inner join "
        "pg_catalog.pg_attribute fa on fa.attrelid=ft.oid and fa.attnum=k.pk_attnum where c.contype='f' "
        "order by "
        "c.oid, k.ord");
    fetcher.PKDatabaseColumn = QStringLiteral("PK_TABLE_DATABASE");
    fetcher.PKSchemaColumn = QStringLiteral("PK_TABLE_SCHEMA");
    fetcher.PKTableColumn = QStringLiteral("PK_TABLE_NAME");
    fetcher.PKFieldColumn = QStringLiteral("PK_FIELD_NAME");
    fetcher.FKDatabaseColumn = QStringLiteral("FK_TABLE_DATABASE");
    fetcher.FKSchemaColumn = QStringLiteral("FK_TABLE_SCHEMA");
    fetcher.FKTableColumn = QStringLiteral("FK_TABLE_NAME");
    fetcher.FKFieldColumn = QStringLiteral("FK_FIELD_NAME");
    fetcher.OrdinalColumn = QStringLiteral("ORDINAL");
    return RunRelations(fetcher, args, "PostgreSQL relations");
}

// ---- SQLite ----

int SQLiteIsSupportConnectedServer(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 3;
    // sqlite_master exists in each SQLite database, even an empty one, so success alone is the
    // proof and the rows do not matter.
    return TryRun(env, QStringLiteral("select NAME from sqlite_master")) ? 2 : 0;
}

QStringList SQLiteGetDefaultDatabaseName()
{
    // SQLite fixes this name for the database a connection was opened with, so no query is needed.
    return {QStringLiteral("main")};
}

bool SQLiteGetDatabasesList(TvqMetadataLoadEnvironment &env, QStringList &list)
{
    if (!env.CanExecSQL())
        return false;
    TvqMetadataDatabasesFetcherFromQuery fetcher(env);
    fetcher.SQL = QStringLiteral("pragma database_list");
    fetcher.NameColumn = QStringLiteral("NAME");
    if (!TryExecute(fetcher, "SQLite databases"))
        return false;
    fetcher.FetchDatabases(list);
    return true;
}

namespace {

// Turns a name list into the text used for a schema: an empty list and any spelling of "main"
// become "main", other names are joined with dots and keep their case. "TEMP" therefore stays
// "TEMP", and the callers have to compare it without regard to case.
QString SQLiteDatabaseText(const QStringList &databaseName)
{
    const QString text = databaseName.join(QLatin1Char('.'));
    if (text.isEmpty() || text.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("main");
    return text;
}

} // namespace

bool SQLiteLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL())
        return false;
    const QString database = SQLiteDatabaseText(args.DatabaseName);
    TvqMetadataObjectFetcherFromQuery fetcher(env);
    // The temporary database keeps its catalog under a table name of its own. Any other name is
    // quoted as one identifier, so dots or spaces in it do not split it.
    fetcher.SQL = database.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0
                      ? QStringLiteral("select * from temp.sqlite_temp_master")
                      : QStringLiteral("select * from ") + env.QuoteIdentifier(database) +
                            QStringLiteral(".sqlite_master");
    fetcher.NameColumn = QStringLiteral("NAME");
    fetcher.TypeColumn = QStringLiteral("TYPE");
    // The catalog also lists indexes and triggers, whose type matches neither of these two values.
    fetcher.TableTypes = QStringLiteral("table");
    fetcher.ViewTypes = QStringLiteral("view");
    return RunObjects(fetcher, args, "SQLite objects");
}

bool SQLiteLoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL())
        return false;
    const QString database = SQLiteDatabaseText(args.DatabaseName);
    // Must choose the same catalog table as SQLiteLoadMetadataObjects, so that relations and
    // objects come from the same database.
    const QString master = database.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("temp.sqlite_temp_master")
                               : env.QuoteIdentifier(database) + QStringLiteral(".sqlite_master");
    // A key that names no referenced columns references the primary key, in its order.
    TvqMetadataRelationsFetcherFromQuery fetcher(env);
    fetcher.SQL =
        QStringLiteral("select m.name as FK_TABLE_NAME, f.\"table\" as PK_TABLE_NAME, f.\"from\" as "
                       "FK_FIELD_NAME, coalesce(f.\"to\", (select p.name from "
                       "pragma_table_info(f.\"table\", :DATABASE_NAME_1) p where p.pk = f.seq + 1)) as "
                       "PK_FIELD_NAME, f.seq as ORDINAL, f.id as RELATION_ID from ") +
        master +
        QStringLiteral(" m, pragma_foreign_key_list(m.name, :DATABASE_NAME_2) f where m.type = 'table' "
                       "order by m.name, f.id, f.seq");
    fetcher.Params.emplace_back(QStringLiteral("DATABASE_NAME_1"), database);
    fetcher.Params.emplace_back(QStringLiteral("DATABASE_NAME_2"), database);
    fetcher.PKTableColumn = QStringLiteral("PK_TABLE_NAME");
    fetcher.PKFieldColumn = QStringLiteral("PK_FIELD_NAME");
    fetcher.FKTableColumn = QStringLiteral("FK_TABLE_NAME");
    fetcher.FKFieldColumn = QStringLiteral("FK_FIELD_NAME");
    fetcher.OrdinalColumn = QStringLiteral("ORDINAL");
    // The id tells apart two keys that lead from one table to the same parent. SQLite restarts it
    // at 0 for each table, so it means something only together with the table name.
    fetcher.RelationIdColumn = QStringLiteral("RELATION_ID");
    // The rows name no database: both ends lie in the one loaded, named as its objects were.
    if (!args.DatabaseName.isEmpty())
        fetcher.PKDatabaseName = fetcher.FKDatabaseName = env.QuoteName(args.DatabaseName);
    return RunRelations(fetcher, args, "SQLite relations");
}

// ---- InterBase and Firebird ----

namespace {

// Firebird answers the engine version through rdb$get_context; InterBase has no such function.
bool IsFirebirdEngine(TvqMetadataLoadEnvironment &env)
{
    // Whether the statement runs is the whole answer, and the version it returns is not read.
    return bool(TryRun(env, QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from "
                                           "rdb$database")));
}

// Loads tables, then views, then procedures, for InterBase and Firebird alike. A database name is
// refused, since the queries read the catalog of the connected database only.
bool IbLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL() || !args.DatabaseName.isEmpty() ||
        !env.ObjectExists(QStringLiteral("rdb$relations")))
        return false;
    // Runs one catalog query with a fresh fetcher and loads its rows as the given kind. The query
    // has to name its columns TABLE_NAME and TABLE_SYSTEM.
    auto relations = [&](const QString &sql, TvqObjectKind kind) {
        TvqMetadataObjectFetcherFromQuery fetcher(env);
        fetcher.SQL = sql;
        // The system tables hold names in fixed-length columns padded with blanks. Untrimmed, they
        // would not match the names used in SQL.
        fetcher.TrimValues = true;
        fetcher.NameColumn = QStringLiteral("TABLE_NAME");
        fetcher.SystemFlagColumn = QStringLiteral("TABLE_SYSTEM");
        fetcher.SystemFlagValue = 1;
        fetcher.DefaultObjectClass = kind;
        if (!TryExecute(fetcher, "InterBase objects"))
            return false;
        fetcher.FetchObjects(*args.Container, args.Filter, args.DatabaseName);
        return true;
    };
    // Tables and views share rdb$relations, and only views have a view_blr. Two queries split
    // them, so each kind can be given as the default class.
    if (!relations(QStringLiteral("select rdb$relation_name table_name,rdb$system_flag table_system from "
                                  "rdb$relations where rdb$view_blr is null"),
                   TvqObjectKind::Table))
        return false;
    // The tables are already in the container at this point, so a failure here still counts as a
    // load, although it also skips the procedures.
    if (!relations(QStringLiteral("select rdb$relation_name table_name,rdb$system_flag table_system from "
                                  "rdb$relations where rdb$view_blr is not null"),
                   TvqObjectKind::View))
        return true;
    // Procedures are an extra: a missing catalog table or a failed query leaves the result true.
    if (env.ObjectExists(QStringLiteral("RDB$PROCEDURES"))) {
        TvqMetadataObjectFetcherFromQuery fetcher(env);
        fetcher.SQL = QStringLiteral("select RDB$PROCEDURE_NAME as TABLE_NAME from RDB$PROCEDURES");
        fetcher.TrimValues = true;
        fetcher.NameColumn = QStringLiteral("TABLE_NAME");
        fetcher.DefaultObjectClass = TvqObjectKind::Procedure;
        if (TryExecute(fetcher, "InterBase procedures"))
            fetcher.FetchObjects(*args.Container, args.Filter, args.DatabaseName);
    }
    return true;
}

bool IbLoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL() || !args.DatabaseName.isEmpty() ||
        !env.ObjectExists(QStringLiteral("rdb$indices")) ||
        !env.ObjectExists(QStringLiteral("rdb$index_segments")))
        return false;
    // In rdb$indices a foreign-key index carries the name of the index it refers to in
    // RDB$FOREIGN_KEY. The query joins the table to itself over that name and pairs the segments
    // with equal position, so column 0 of the key meets column 0 of the referenced index.
    TvqMetadataRelationsFetcherFromQuery fetcher(env);
    fetcher.TrimValues = true;
    // Ordered by the foreign-key index, then position: each key's rows are contiguous and in key order.
    fetcher.SQL = QStringLiteral(
        "select pt.RDB$RELATION_NAME as PK_TABLE_NAME, pc.RDB$FIELD_NAME as PK_FIELD_NAME, "
        "ct.RDB$RELATION_NAME as "
        "FK_TABLE_NAME, cc.RDB$FIELD_NAME as FK_FIELD_NAME, cc.RDB$FIELD_POSITION as ORDINAL from "
        "rdb$indices pt, "
        "rdb$index_segments pc, rdb$indices ct, rdb$index_segments cc where "
        "pt.RDB$INDEX_NAME=ct.RDB$FOREIGN_KEY "
        "and pc.RDB$INDEX_NAME=pt.RDB$INDEX_NAME and cc.RDB$INDEX_NAME=ct.RDB$INDEX_NAME and "
        "pc.RDB$FIELD_POSITION=cc.RDB$FIELD_POSITION order by ct.RDB$INDEX_NAME, cc.RDB$FIELD_POSITION");
    fetcher.PKTableColumn = QStringLiteral("PK_TABLE_NAME");
    fetcher.PKFieldColumn = QStringLiteral("PK_FIELD_NAME");
    fetcher.FKTableColumn = QStringLiteral("FK_TABLE_NAME");
    fetcher.FKFieldColumn = QStringLiteral("FK_FIELD_NAME");
    fetcher.OrdinalColumn = QStringLiteral("ORDINAL");
    return RunRelations(fetcher, args, "InterBase relations");
}

} // namespace

int InterbaseIsSupportConnectedServer(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 3;
    // The condition 0<>0 returns no rows, so the probe tests whether the system table exists
    // without reading it.
    if (!TryRun(env, QStringLiteral("select * from rdb$relations where 0<>0")))
        return 0;
    // A Firebird server reads InterBase databases but is not InterBase.
    return IsFirebirdEngine(env) ? 1 : 2;
}

int FirebirdIsSupportConnectedServer(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 3;
    if (!TryRun(env, QStringLiteral("select * from rdb$relations where 0<>0")))
        return 0;
    // The reverse of the InterBase routine: the same probe gives 2 for a Firebird engine and 1 for
    // a server that only shares the rdb$ tables.
    return IsFirebirdEngine(env) ? 2 : 1;
}

// The four routines from here on only give each dialect its own entry point. A change in the
// shared Ib routines affects both.
bool InterbaseLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    return IbLoadMetadataObjects(args);
}

bool FirebirdLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    return IbLoadMetadataObjects(args);
}

bool InterbaseLoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    return IbLoadMetadataRelations(args);
}

bool FirebirdLoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    return IbLoadMetadataRelations(args);
}
