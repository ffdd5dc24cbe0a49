// Catalog routines of Microsoft SQL Server.
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/metadata/vqLoadMetadataHelpersPrivate.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataFetcherObjects.h"
#include "sqlcore/metadata/vqMetadataFetcherRelations.h"
#include "sqlcore/metadata/vqServerDescriptor.h"

using namespace vqLoadDetail;

// The result is 3 when no SQL can be run, 0 when the server gave no usable answer, 1 when it named
// another product and 2 when it is Microsoft SQL Server. A plain truth test is therefore wrong:
// both 1 and 3 count as true.
int MSSQLIsSupportConnectedServer(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 3;
    auto dataset = TryRun(env, QStringLiteral("exec sp_server_info 1"));
    if (!dataset)
        return 0;
    const int column = dataset->FindField(QStringLiteral("attribute_value"));
    if (column < 0 || dataset->Eof())
        return 0;
    return dataset->Text(column).compare(QLatin1String("Microsoft SQL Server"), Qt::CaseInsensitive) == 0 ? 2
                                                                                                          : 1;
}

// The answer is always between 7 and 12. Without a connection, or when the query gives no number,
// 12 is assumed, so callers take their path for newer servers first. A real 15 becomes 12 and a 6
// becomes 7, which does no harm to the callers below, as they compare only with 8 and 9.
int MSSQLGetServerVersion(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 12;
    // The major version sits in the top byte, so dividing by 0x1000000 moves it down and the mask
    // keeps just that byte: 0x0A000000 gives 10.
    const QVariant v =
        FirstValue(env, QStringLiteral("SELECT (@@microsoftversion / 0x1000000) & 0xff AS [VersionMajor]"));
    bool ok = false;
    const int version = v.toInt(&ok);
    if (v.isNull() || !ok)
        return 12;
    return std::clamp(version, 7, 12);
}

// An empty list means the current database could not be determined. The object and relation
// loaders then add no prefix and read from the connection's own database, whatever name was asked
// for.
QStringList MSSQLGetDefaultDatabaseName(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL() || !env.ObjectExists(QStringLiteral("INFORMATION_SCHEMA.TABLES")))
        return {};
    auto dataset =
        TryRun(env, QStringLiteral("select distinct cast(TABLE_CATALOG as varchar(255)) as CATALOG_NAME "
                                   "from INFORMATION_SCHEMA.TABLES"));
    if (!dataset || dataset->Eof())
        return {};
    int field = -1;
    // A single column with a value is accepted whatever its name. In the other cases the column is
    // looked up by its alias, and a lone null column ends in the check below with an empty list.
    if (dataset->FieldCount() == 1 && !dataset->IsNull(0))
        field = 0;
    else
        field = dataset->FindField(QStringLiteral("CATALOG_NAME"));
    if (field < 0 || dataset->IsNull(field))
        return {};
    return {dataset->Text(field)};
}

// Names are appended to what the list already holds, the current user first and dbo after it.
// False means the query did not run, and the list is then unchanged. A query without a usable name
// still adds dbo and returns true.
bool MSSQLGetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas)
{
    if (!env.CanExecSQL())
        return false;
    auto dataset = TryRun(env, QStringLiteral("select cast(USER_NAME() as varchar(255)) as user_name"));
    if (!dataset)
        return false;
    if (!dataset->Eof()) {
        const int field = FindFirstTextField(*dataset);
        if (field >= 0 && !dataset->IsNull(field))
            schemas.append(dataset->Text(field));
    }
    // The check ignores case, so a user reported as DBO does not lead to a second entry.
    if (!schemas.contains(QStringLiteral("dbo"), Qt::CaseInsensitive))
        schemas.append(QStringLiteral("dbo"));
    return true;
}

// The statements are tried from newest to oldest, and the first one that runs decides the result,
// even if it lists nothing. Because an unknown version is reported as 12, such a server gets all
// three attempts.
bool MSSQLGetDatabasesList(TvqMetadataLoadEnvironment &env, QStringList &list)
{
    const int version = MSSQLGetServerVersion(env);
    const QString a = QStringLiteral(
        "SELECT dtb.name AS DATABASE_NAME FROM master.sys.databases AS dtb ORDER BY DATABASE_NAME ASC");
    const QString b = QStringLiteral(
        "SELECT dtb.name AS DATABASE_NAME FROM master.dbo.sysdatabases AS dtb ORDER BY DATABASE_NAME ASC");
    const QString c = QStringLiteral("EXEC sp_databases");
    const QStringList attempts = version >= 9 ? QStringList{a, b, c} : QStringList{b, c};
    for (const QString &sql : attempts) {
        // This is asked again before each attempt, so the loop ends with false as soon as SQL can
        // no longer be run.
        if (!env.CanExecSQL())
            return false;
        TvqMetadataDatabasesFetcherFromQuery fetcher(env);
        fetcher.SQL = sql;
        fetcher.NameColumn = QStringLiteral("DATABASE_NAME");
        if (!TryExecute(fetcher, "MS SQL databases"))
            continue;
        fetcher.FetchDatabases(list);
        return true;
    }
    return false;
}

// An empty database name means the current database; otherwise the quoted name and a dot go before
// the catalog table. Servers before version 9 have no SYS.SCHEMAS, so their users are listed as
// schemas, with SQL roles and application roles left out.
bool MSSQLGetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas,
                         const QStringList &databaseName)
{
    if (!env.CanExecSQL())
        return false;
    const QString prefix =
        databaseName.isEmpty() ? QString() : env.QuoteName(databaseName) + QLatin1Char('.');
    TvqMetadataSchemasFetcherFromQuery fetcher(env);
    fetcher.SQL =
        MSSQLGetServerVersion(env) < 9
            ? QStringLiteral("select NAME from %1SYSUSERS where ISSQLROLE=0 and ISAPPROLE=0 order by NAME")
                  .arg(prefix)
            : QStringLiteral("select NAME from %1SYS.SCHEMAS order by NAME").arg(prefix);
    fetcher.NameColumn = QStringLiteral("NAME");
    if (!TryExecute(fetcher, "MS SQL schemas"))
        return false;
    fetcher.FetchSchemas(schemas);
    return true;
}

namespace {

// The schema column is a parameter because the statements disagree on its name: sp_tables_ex
// returns TABLE_SCHEM, sp_tables returns TABLE_OWNER and the information schema has TABLE_SCHEMA.
void SpTablesSettings(TvqMetadataObjectFetcherFromQuery &fetcher, const QString &schemaColumn)
{
    fetcher.SchemaColumn = schemaColumn;
    fetcher.UseTableListingColumns();
    fetcher.SystemSchemas = QStringList{QStringLiteral("[sys]"), QStringLiteral("[INFORMATION_SCHEMA]")};
}

// Runs an sp_tables form: the query must run and return a TABLE_NAME column.
bool FetchSpTables(TvqMetadataObjectFetcherFromQuery &fetcher, const TvqLoadMetadataArgs &args)
{
    // The dataset is touched only after the statement has run. A result without TABLE_NAME counts
    // as a failure, which lets the caller go on to its next form. An exception thrown while the
    // rows are fetched is not caught here.
    if (!TryExecute(fetcher, "MS SQL sp_tables") ||
        fetcher.Dataset->FindField(QStringLiteral("TABLE_NAME")) < 0)
        return false;
    fetcher.FetchObjects(*args.Container, args.Filter, args.DatabaseName);
    return true;
}

} // namespace

// Sources are tried in order and the first that works ends the search. A linked server has only
// sp_tables_ex. Otherwise the catalog views are used from version 9 on and "exec sp_tables" before
// it, then sp_tables without exec plus separate function and synonym lists, and last the
// information schema.
bool MSSQLLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL())
        return false;
    const QStringList defaultName = MSSQLGetDefaultDatabaseName(env);
    QString server, database, prefix;
    // If the name is absent, equals the current database or cannot be compared, the prefix stays
    // empty and each statement reads the connection's own database.
    if (!args.DatabaseName.isEmpty() && !defaultName.isEmpty() &&
        !env.SameNames(ServerDatabaseName(args), defaultName)) {
        // Two parts are taken as a linked server and a database on it. Both are kept as typed,
        // because sp_tables_ex receives them as string values and not as identifiers. Any other
        // number of parts becomes a dotted prefix.
        if (args.DatabaseName.size() == 2) {
            server = args.DatabaseName.at(0);
            database = args.DatabaseName.at(1);
            prefix = env.QuoteIdentifier(database) + QLatin1Char('.');
        } else {
            prefix = DatabaseNameSQL(args) + QLatin1Char('.');
        }
    }
    const int version = MSSQLGetServerVersion(env);

    if (!server.isEmpty()) {
        TvqMetadataObjectFetcherFromQuery fetcher(env);
        // The names are arguments of a procedure, so they go through SQLQuote as string literals
        // and not through QuoteIdentifier.
        fetcher.SQL = QStringLiteral("exec dbo.sp_tables_ex @table_server=") + SQLQuote(server) +
                      QStringLiteral(", @table_catalog=") + SQLQuote(database);
        SpTablesSettings(fetcher, QStringLiteral("TABLE_SCHEM"));
        // The outcome for a linked server is final, even when it is false. The forms below would
        // look at the connected server instead.
        return FetchSpTables(fetcher, args);
    }

    if (version >= 9) {
        // For another database the permission test names the object through that database.
        const QString securable =
            prefix.isEmpty()
                ? QStringLiteral(
                      "QUOTENAME(SCHEMA_NAME(ao.schema_id))+N'.'+QUOTENAME(OBJECT_NAME(ao.object_id)), ")
                : QStringLiteral("N") + SQLQuote(prefix) +
                      QStringLiteral("+QUOTENAME(SCHEMA_NAME(ao.schema_id))+N'.'+QUOTENAME(ao.name), ");
        // The securable text already ends in a comma and a space, so the object class and
        // permission can follow it directly in HAS_PERMS_BY_NAME. With a prefix, the expression
        // starts with that prefix as a string literal and adds the quoted schema and object names
        // to it.
        TvqMetadataObjectFetcherFromQuery fetcher(env);
        // The left joins keep objects that have no description or are not synonyms. The test on
        // minor_id=0 takes the description of the object itself; without it, descriptions of
        // columns would repeat the object's row. Objects on which the user has no select
        // permission are filtered out.
        fetcher.SQL =
            QStringLiteral(
                "SELECT cast(SCHEMA_NAME(ao.schema_id) as varchar(255)) AS TABLE_OWNER, cast(ao.name as "
                "varchar(255)) AS TABLE_NAME, RTRIM(ao.type) AS TABLE_TYPE, CAST(xp.value as "
                "NVARCHAR(4000)) as DESCRIPTION, ao.is_ms_shipped AS SYSTEM, cast(s.base_object_name as "
                "varchar(255)) AS REFERENCED_OBJECT_NAME FROM ") +
            prefix + QStringLiteral("sys.all_objects AS ao LEFT OUTER JOIN ") + prefix +
            QStringLiteral(
                "sys.extended_properties AS xp ON (ao.object_id=xp.major_id)and(xp.name='MS_Description')"
                "and(xp.minor_id=0) LEFT OUTER JOIN ") +
            prefix + QStringLiteral("sys.synonyms s on s.object_id=ao.object_id ") +
            QStringLiteral("WHERE ao.type in ('IF','S','SN','TF','U','V') AND ") +
            QStringLiteral(" HAS_PERMS_BY_NAME(") + securable + QStringLiteral(" 'object','select')=1");
        fetcher.SchemaColumn = QStringLiteral("TABLE_OWNER");
        fetcher.NameColumn = QStringLiteral("TABLE_NAME");
        // The type column is padded to two characters on the server, so RTRIM in the statement is
        // what makes "U " equal the plain U compared below.
        fetcher.TypeColumn = QStringLiteral("TABLE_TYPE");
        // The six codes sorted into kinds here are the same six that the WHERE clause lets
        // through. Change both together, or rows will arrive with a type that has no kind
        // assigned.
        fetcher.TableTypes = QVariantList{QStringLiteral("S"), QStringLiteral("U")};
        fetcher.ViewTypes = QStringLiteral("V");
        fetcher.SynonymTypes = QStringLiteral("SN");
        fetcher.ProcedureTypes = QVariantList{QStringLiteral("IF"), QStringLiteral("TF")};
        fetcher.LongDescriptionColumn = QStringLiteral("DESCRIPTION");
        fetcher.SystemFlagColumn = QStringLiteral("SYSTEM");
        fetcher.SystemFlagValue = true;
        fetcher.SynonymTargetColumn = QStringLiteral("REFERENCED_OBJECT_NAME");
        // No TryExecute comes first here, so any std::exception from the fetch lands in this
        // catch. It is logged and control moves on to the sp_tables block below instead of failing
        // the whole load.
        try {
            fetcher.FetchObjects(*args.Container, args.Filter, args.DatabaseName);
            return true;
        } catch (const std::exception &e) {
            LogFailure("MS SQL catalog views", e);
        }
    } else {
        // With a prefix, the procedure is called through the other database and so lists that
        // database's tables.
        TvqMetadataObjectFetcherFromQuery fetcher(env);
        fetcher.SQL = QStringLiteral("exec ") + prefix + QStringLiteral("dbo.sp_tables");
        SpTablesSettings(fetcher, QStringLiteral("TABLE_OWNER"));
        if (FetchSpTables(fetcher, args))
            return true;
    }

    {
        // This block is reached when the catalog views threw or the exec form gave nothing usable.
        // A procedure call may omit EXEC when it is the first statement of a batch, so this text
        // must stay alone in its statement.
        TvqMetadataObjectFetcherFromQuery fetcher(env);
        fetcher.SQL = prefix + QStringLiteral("dbo.sp_tables");
        SpTablesSettings(fetcher, QStringLiteral("TABLE_OWNER"));
        if (FetchSpTables(fetcher, args)) {
            // Extra lists are optional. A failure to run or to fetch is logged and swallowed, so
            // the tables already loaded are kept and the method still returns true. The configure
            // callback names the columns and type words that the given statement returns.
            auto load = [&](const QString &sql, const char *kind, auto configure) {
                TvqMetadataObjectFetcherFromQuery extra(env);
                extra.SQL = sql;
                configure(extra);
                if (TryExecute(extra, kind)) {
                    try {
                        extra.FetchObjects(*args.Container, args.Filter, args.DatabaseName);
                    } catch (const std::exception &e) {
                        LogFailure(kind, e);
                    }
                }
            };
            // Both function statements below, for newer servers and for version 8, return these
            // three aliases and these type words, so one setup serves both.
            auto functions = [](TvqMetadataObjectFetcherFromQuery &f) {
                f.SchemaColumn = QStringLiteral("PROCEDURE_SCHEMA");
                f.NameColumn = QStringLiteral("PROCEDURE_NAME");
                f.TypeColumn = QStringLiteral("PROCEDURE_TYPE");
                f.ProcedureTypes = QStringLiteral("PROCEDURE");
                f.SystemProcedureTypes = QStringLiteral("SYSTEM PROCEDURE");
            };
            if (version >= 9 && env.ObjectExists(prefix + QStringLiteral("sys.all_objects"))) {
                // The second condition narrows the five listed types to IF, TF and FT, the
                // functions that return a table. Scalar functions, types FN and FS, drop out
                // because they cannot be selected from like a table.
                load(QStringLiteral(
                         "SELECT SCHEMA_NAME(udf.schema_id) AS PROCEDURE_SCHEMA, udf.name AS "
                         "PROCEDURE_NAME, CASE udf.is_ms_shipped WHEN 0 THEN N'PROCEDURE' WHEN 1 THEN "
                         "N'SYSTEM PROCEDURE' END AS PROCEDURE_TYPE FROM ") +
                         prefix +
                         QStringLiteral(
                             "sys.all_objects AS udf WHERE (udf.type in ('TF', 'FN', 'IF', 'FS', 'FT'))"
                             "and  (('IF' = udf.type)or('TF' = udf.type)or('FT' = udf.type)) ORDER BY "
                             "PROCEDURE_SCHEMA,PROCEDURE_NAME"),
                     "MS SQL functions", functions);
                // The target comes from base_object_name, so a synonym can be linked to the object
                // it stands for. This list is loaded only in the branch for version 9 and later.
                load(QStringLiteral(
                         "SELECT SCHEMA_NAME(syn.schema_id) AS SYNONYM_SCHEMA, syn.name AS SYNONYM_NAME, "
                         "CASE syn.is_ms_shipped WHEN 0 THEN N'SYNONYM' WHEN 1 THEN N'SYSTEM SYNONYM' END "
                         "AS SYNONYM_TYPE,  syn.base_object_name as REFERENCED_OBJECT_NAME FROM ") +
                         prefix + QStringLiteral("sys.synonyms AS syn ORDER BY SYNONYM_SCHEMA,SYNONYM_NAME"),
                     "MS SQL synonyms", [](TvqMetadataObjectFetcherFromQuery &f) {
                         f.SchemaColumn = QStringLiteral("SYNONYM_SCHEMA");
                         f.NameColumn = QStringLiteral("SYNONYM_NAME");
                         f.TypeColumn = QStringLiteral("SYNONYM_TYPE");
                         f.SynonymTypes = QStringLiteral("SYNONYM");
                         f.SystemSynonymTypes = QStringLiteral("SYSTEM SYNONYM");
                         f.SynonymTargetColumn = QStringLiteral("REFERENCED_OBJECT_NAME");
                     });
            } else if (version == 8 && env.ObjectExists(prefix + QStringLiteral("dbo.sysobjects")) &&
                       env.ObjectExists(prefix + QStringLiteral("dbo.sysusers"))) {
                // The inner CASE gives 1 for scalar, 3 for inline and 2 for other table functions,
                // and only 3 and 2 pass, so again just functions that return a table remain. Names
                // starting with # and objects shipped with the server are left out.
                load(QStringLiteral(
                         "SELECT sudf.name AS PROCEDURE_SCHEMA, udf.name AS PROCEDURE_NAME, CASE WHEN "
                         "(OBJECTPROPERTY(udf.id, N'IsMSShipped')=1)or(1=OBJECTPROPERTY(udf.id, "
                         "N'IsSystemTable')) THEN N'SYSTEM PROCEDURE' ELSE N'PROCEDURE' END as "
                         "PROCEDURE_TYPE FROM ") +
                         prefix + QStringLiteral("dbo.sysobjects AS udf INNER JOIN ") + prefix +
                         QStringLiteral(
                             "dbo.sysusers AS sudf ON sudf.uid = udf.uid WHERE (udf.xtype in ( 'TF', 'FN', "
                             "'IF') and "
                             "udf.name not like N'#%')and(((case when 1 = OBJECTPROPERTY(udf.id, "
                             "N'IsScalarFunction') then 1 when 1 = OBJECTPROPERTY(udf.id, "
                             "N'IsInlineFunction') then "
                             "3 when 1 = OBJECTPROPERTY(udf.id, N'IsTableFunction') then 2 else 0 end) in "
                             "(3,2))and "
                             "CAST(CASE WHEN (OBJECTPROPERTY(udf.id, N'IsMSShipped')=1) THEN 1 WHEN 1 = "
                             "OBJECTPROPERTY(udf.id, N'IsSystemTable') THEN 1 ELSE 0 END AS bit)=0) ORDER BY "
                             "PROCEDURE_SCHEMA,PROCEDURE_NAME"),
                     "MS SQL functions", functions);
            }
            return true;
        }
    }

    // This is the last resort, reached when no form of sp_tables worked. It supplies only what
    // INFORMATION_SCHEMA.TABLES lists, without functions, synonyms or descriptions. If it fails
    // too, the method returns false.
    if (env.ObjectExists(prefix + QStringLiteral("INFORMATION_SCHEMA.TABLES"))) {
        TvqMetadataObjectFetcherFromQuery fetcher(env);
        fetcher.SQL =
            QStringLiteral("select cast(TABLE_SCHEMA as varchar(255)) as TABLE_SCHEMA,cast(TABLE_NAME as "
                           "varchar(255)) as TABLE_NAME,cast(TABLE_TYPE as varchar(255)) as TABLE_TYPE "
                           "from ") +
            prefix + QStringLiteral("INFORMATION_SCHEMA.TABLES");
        SpTablesSettings(fetcher, QStringLiteral("TABLE_SCHEMA"));
        // The information schema calls an ordinary table BASE TABLE, so this type word is set
        // after the shared settings have been applied.
        fetcher.TableTypes = QStringLiteral("BASE TABLE");
        if (TryExecute(fetcher, "MS SQL information schema")) {
            fetcher.FetchObjects(*args.Container, args.Filter, args.DatabaseName);
            return true;
        }
    }
    return false;
}

// The target database is needed in two forms: the prefix is SQL text placed before view names,
// while the other string is a plain value for DB_ID. For the current database the prefix is empty,
// but the value is still filled from the default name.
bool MSSQLLoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL())
        return false;
    const QStringList defaultName = MSSQLGetDefaultDatabaseName(env);
    QString prefix, database;
    if (args.DatabaseName.isEmpty() || defaultName.isEmpty() ||
        env.SameNames(ServerDatabaseName(args), defaultName)) {
        database = defaultName.join(QLatin1Char('.'));
    } else {
        prefix = DatabaseNameSQL(args) + QLatin1Char('.');
        database = ServerDatabaseName(args).join(QLatin1Char('.'));
    }
    QString sql;
    // From version 9 on, foreign_key_columns holds one row for each pair of columns, so both sides
    // are found by object and column id without matching positions. A key of two columns gives two
    // rows with ordinals 1 and 2. Older servers go through the constraint views in the other
    // branch.
    if (MSSQLGetServerVersion(env) >= 9) {
        // Ordered by constraint, then position: each key's rows are contiguous and in key order.
        sql = QStringLiteral(
            "select  cast(DB_NAME(DB_ID(%1:s)) as varchar(255)) as PK_TABLE_DATABASE, cast(ps.name as "
            "varchar(255)) "
            "as PK_SCHEMA_NAME, cast(po.name as varchar(255)) as PK_TABLE_NAME, cast(pc.name as "
            "varchar(255)) as "
            "PK_FIELD_NAME, cast(DB_NAME(DB_ID(%1:s)) as varchar(255)) as FK_TABLE_DATABASE, cast(fs.name as "
            "varchar(255)) as FK_SCHEMA_NAME, cast(fo.name as varchar(255)) as FK_TABLE_NAME, cast(fc.name "
            "as "
            "varchar(255)) as FK_FIELD_NAME, fk.constraint_column_id as ORDINAL from "
            "%0:ssys.foreign_key_columns fk "
            "inner join %0:ssys.all_objects fo on fo.object_id=fk.parent_object_id inner join "
            "%0:ssys.schemas fs on "
            "fs.schema_id=fo.schema_id inner join %0:ssys.all_columns fc on fk.parent_column_id=fc.column_id "
            "and "
            "fo.object_id=fc.object_id inner join %0:ssys.all_objects po on "
            "po.object_id=fk.referenced_object_id "
            "inner join %0:ssys.schemas ps on ps.schema_id=po.schema_id inner join %0:ssys.all_columns pc on "
            "fk.referenced_column_id=pc.column_id and po.object_id=pc.object_id order by "
            "fk.constraint_object_id,fk.constraint_column_id");
    } else {
        // Not the shared information-schema statement: SQL Server's KEY_COLUMN_USAGE has no
        // POSITION_IN_UNIQUE_CONSTRAINT, so the key's columns are paired by their own positions.
        sql = QStringLiteral(
            "select  cast(pf.TABLE_CATALOG as varchar(255)) as PK_TABLE_DATABASE, cast(pf.TABLE_SCHEMA as "
            "varchar(255)) as PK_SCHEMA_NAME, cast(pf.TABLE_NAME  as varchar(255)) as PK_TABLE_NAME, "
            "cast(pf.COLUMN_NAME  as varchar(255)) as PK_FIELD_NAME, cast(ff.TABLE_CATALOG  as varchar(255)) "
            "as "
            "FK_TABLE_DATABASE, cast(ff.TABLE_SCHEMA as varchar(255)) as FK_SCHEMA_NAME, cast(ff.TABLE_NAME "
            "as "
            "varchar(255)) as FK_TABLE_NAME, cast(ff.COLUMN_NAME as varchar(255)) as FK_FIELD_NAME, "
            "pf.ORDINAL_POSITION as ORDINAL from %0:sINFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS rc, "
            "%0:sINFORMATION_SCHEMA.KEY_COLUMN_USAGE ff, %0:sINFORMATION_SCHEMA.KEY_COLUMN_USAGE pf where "
            "(rc.CONSTRAINT_NAME=ff.CONSTRAINT_NAME)and (rc.CONSTRAINT_SCHEMA=ff.CONSTRAINT_SCHEMA)and "
            "(rc.CONSTRAINT_CATALOG=ff.CONSTRAINT_CATALOG)and "
            "(rc.UNIQUE_CONSTRAINT_NAME=pf.CONSTRAINT_NAME)and "
            "(rc.UNIQUE_CONSTRAINT_SCHEMA=pf.CONSTRAINT_SCHEMA)and "
            "(rc.UNIQUE_CONSTRAINT_CATALOG=pf.CONSTRAINT_CATALOG)and "
            "(ff.ORDINAL_POSITION=pf.ORDINAL_POSITION) order "
            "by ff.CONSTRAINT_SCHEMA, ff.CONSTRAINT_NAME, pf.ORDINAL_POSITION");
    }
    // The first marker becomes an identifier prefix and the second a string literal: for a
    // database Sales, something like "[Sales]." and 'Sales'. The second marker occurs only in the
    // statement for version 9 and later, so for older servers that replacement changes nothing.
    sql.replace(QLatin1String("%0:s"), prefix);
    sql.replace(QLatin1String("%1:s"), SQLQuote(database));
    TvqMetadataRelationsFetcherFromQuery fetcher(env);
    fetcher.SQL = sql;
    // Both statements return the same aliases, so the column setup does not depend on the version.
    // A change to an alias in one statement must be made in the other as well.
    RelationColumns(fetcher, QStringLiteral("ORDINAL"));
    fetcher.PKDatabaseColumn = QStringLiteral("PK_TABLE_DATABASE");
    fetcher.FKDatabaseColumn = QStringLiteral("FK_TABLE_DATABASE");
    return RunRelations(fetcher, args, "MS SQL relations");
}
