// Catalog routines of Oracle, MS Access, DB2, Sybase and Informix.
#include "sqlcore/common/vqStringUtils.h"
#include "sqlcore/metadata/vqLoadMetadataHelpersPrivate.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataFetcherObjects.h"
#include "sqlcore/metadata/vqMetadataFetcherRelations.h"
#include "sqlcore/metadata/vqMetadataLoadFilter.h"
#include "sqlcore/metadata/vqServerDescriptor.h"

#include <QRegularExpression>

using namespace vqLoadDetail;

namespace {

// Sybase ASE and Informix keep at most this many columns per key in their catalogs.
constexpr int kMaxKeyColumns = 16;

// Shared by the Oracle, DB2, Sybase and Informix schema lists. The statement must return a column
// called NAME, and the text in what is used only for the log.
bool FetchSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas, const QStringList &databaseName,
                      const QString &sql, const char *what)
{
    // The statements passed in read the catalog of the connected database, so a request for a
    // named database is refused rather than answered with the wrong schemas.
    if (!env.CanExecSQL() || !databaseName.isEmpty())
        return false;
    TvqMetadataSchemasFetcherFromQuery fetcher(env);
    fetcher.SQL = sql;
    fetcher.NameColumn = QStringLiteral("NAME");
    // A failed query returns before the caller's list is touched.
    if (!TryExecute(fetcher, what))
        return false;
    fetcher.FetchSchemas(schemas);
    return true;
}

} // namespace

// ---- Oracle ----

int OracleIsSupportConnectedServer(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 3;
    // RowNum<2 limits the answer to one row, because only the first banner line is examined.
    auto dataset = TryRun(env, QStringLiteral("select * from sys.V_$VERSION at where RowNum<2"));
    if (!dataset)
        return 0;
    // Field count and Eof are tested before the text is read. A server that has the view but does
    // not name Oracle in that line falls through to 1.
    if (dataset->FieldCount() > 0 && !dataset->Eof() && dataset->Text(0).contains(QLatin1String("Oracle")))
        return 2;
    return 1;
}

int OracleGetServerVersion(TvqMetadataLoadEnvironment &env)
{
    // Each way of not finding the version answers 11, the top of the range, so an unknown server
    // is treated like a recent one.
    if (!env.CanExecSQL())
        return 11;
    auto dataset = TryRun(env, QStringLiteral("select BANNER from SYS.V_$VERSION where BANNER like 'CORE%'"));
    if (!dataset || dataset->Eof())
        return 11;
    const int column = dataset->FindField(QStringLiteral("BANNER"));
    if (column < 0)
        return 11;
    // The text is taken before Next, which leaves the row it belongs to.
    const QString banner = dataset->Text(column);
    dataset->Next();
    // Exactly one CORE line is expected. With a second one it would be unclear which to use, so
    // the default is returned.
    if (!dataset->Eof())
        return 11;
    // The first run of digits is the major version: a line reading "CORE 10.2.0.1.0 Production"
    // gives 10.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\d+")).match(banner);
    bool ok = false;
    const int version = match.hasMatch() ? match.captured().toInt(&ok) : 0;
    // The range is cut to 7 through 11, so 19 is reported as 11. Callers can test for a minimum
    // such as "> 8" but cannot tell the newer releases apart. A number too large for int clears ok
    // and also gives 11.
    return ok ? std::clamp(version, 7, 11) : 11;
}

bool OracleGetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas)
{
    if (!env.CanExecSQL())
        return false;
    auto dataset = TryRun(env, QStringLiteral("select sys_context('userenv','current_schema') from dual"));
    if (!dataset)
        return false;
    // A missing or null value adds nothing but still answers true. Only a query that failed
    // answers false.
    if (!dataset->Eof() && !dataset->IsNull(0))
        schemas.append(dataset->Text(0));
    return true;
}

bool OracleGetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas,
                          const QStringList &databaseName)
{
    // Lists only users that own at least one table visible to the connected user, which leaves out
    // plain login accounts.
    return FetchSchemasList(
        env, schemas, databaseName,
        QStringLiteral("select u.USERNAME as NAME from ALL_USERS u where exists(select * from "
                       "ALL_TABLES t where t.OWNER=u.USERNAME) order by u.USERNAME"),
        "Oracle schemas");
}

// Builds a list of queries first, then runs them in order with one loop. Without a database name
// they read the local catalog. With one, the name is used as a database link and put behind each
// catalog view as "@link".
bool OracleLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL())
        return false;
    const QStringList systemNames{"SYS",    "SYSTEM", "OUTLN", "WMSYS",  "CTXSYS",
                                  "ORDSYS", "XDB",    "MDSYS", "TSMSYS", "LBACSYS"};
    // A separate copy, because the branch for a database link adds more spellings to it while
    // walking through systemNames.
    QStringList systemSchemas = systemNames;
    // One catalog query together with what the loop must know to read its result.
    struct Step
    {
        QString sql;
        QString nameColumn;
        // Each query returns one kind of object, so the kind is fixed per step and no type column
        // is read.
        TvqObjectKind kind;
        // True only if the select supplies a COMMENTS column.
        bool descriptions;
        // True only if the select supplies DB_LINK, TABLE_OWNER and TABLE_NAME for the object the
        // synonym stands for.
        bool synonymTarget;
    };
    // The order counts: the loop below stops at the first query that fails, so the steps after it
    // are not run.
    std::vector<Step> steps;
    const QString tables = vqFilterPlaceholderTables, views = vqFilterPlaceholderViews,
                  synonyms = vqFilterPlaceholderSynonyms, procedures = vqFilterPlaceholderProcedures;
    if (args.DatabaseName.isEmpty()) {
        // The inner select joins the comments and the outer one applies the filter placeholder to
        // its plain column names. The (+) marks make it an outer join, so a table without a
        // comment row is kept.
        steps.push_back(
            {QStringLiteral("select * from (select t.owner as owner, t.table_name as table_name, "
                            "c.comments as comments from all_tables t, all_tab_comments c where "
                            "(t.owner=c.owner(+))and(t.table_name=c.table_name(+))) tables where (") +
                 tables + QStringLiteral(")"),
             QStringLiteral("TABLE_NAME"), TvqObjectKind::Table, true, false});
        // ALL_TAB_COMMENTS covers views as well and stores their names in table_name, hence the
        // join of view_name to table_name.
        steps.push_back(
            {QStringLiteral("select * from (select t.owner as owner, t.view_name as view_name, c.comments "
                            "as comments from all_views t, all_tab_comments c where "
                            "(t.owner=c.owner(+))and(t.view_name=c.table_name(+))) views where (") +
                 views + QStringLiteral(")"),
             QStringLiteral("VIEW_NAME"), TvqObjectKind::View, true, false});
        // Where the comments view is not available, a null column takes its place. The step below
        // asks for COMMENTS in either case, so both variants must return that column.
        const QString mviews =
            env.ObjectExists(QStringLiteral("all_mview_comments"))
                ? QStringLiteral(
                      "select * from (select t.owner as owner, t.mview_name as view_name, c.comments as "
                      "comments from all_mviews t, all_mview_comments c where "
                      "(t.owner=c.owner(+))and(t.mview_name=c.mview_name(+))) views where (")
                : QStringLiteral("select * from (select t.owner as owner, t.mview_name as view_name, null as "
                                 "comments from all_mviews t) views where (");
        steps.push_back({mviews + views + QStringLiteral(")"), QStringLiteral("VIEW_NAME"),
                         TvqObjectKind::View, true, false});
        // The join with ALL_OBJECTS keeps only synonyms whose target is a visible table, view or
        // synonym. Synonyms for packages or sequences, for example, are left out.
        steps.push_back(
            {QStringLiteral("select * from (select s.owner, s.synonym_name, s.table_owner, s.table_name, "
                            "s.db_link from all_synonyms s, all_objects o where s.table_owner=o.owner "
                            "and s.table_name=o.object_name and o.object_type in "
                            "('TABLE','VIEW','SYNONYM')) where (") +
                 synonyms + QStringLiteral(")"),
             QStringLiteral("SYNONYM_NAME"), TvqObjectKind::Synonym, false, true});
        // Pipelined functions can be queried like tables, and the test for a null procedure_name
        // leaves out the members of packages. The query is added only from version 9 on, which
        // includes servers whose version could not be read.
        if (OracleGetServerVersion(env) > 8)
            steps.push_back(
                {QStringLiteral("select * from (select distinct owner, object_name from all_procedures "
                                "where pipelined<>'NO' and procedure_name is null)where (") +
                     procedures + QStringLiteral(")"),
                 QStringLiteral("OBJECT_NAME"), TvqObjectKind::Procedure, false, false});
    } else {
        const QString link = DatabaseNameSQL(args);
        // Adds each system name again in lower case within double quotes, so SYS is also known as
        // "sys" with the quotes being part of the text. The loop walks systemNames and not the
        // list that grows.
        for (const QString &name : systemNames)
            systemSchemas.append(QLatin1Char('"') + name.toLower() + QLatin1Char('"'));
        systemSchemas.append(QStringLiteral("information_schema"));
        // The remote catalog view is read directly and without comments, so the step does not ask
        // for descriptions.
        steps.push_back(
            {QStringLiteral("select * from all_tables@") + link + QStringLiteral(" where ") + tables,
             QStringLiteral("TABLE_NAME"), TvqObjectKind::Table, false, false});
        steps.push_back(
            {QStringLiteral("select * from all_views@") + link + QStringLiteral(" where ") + views,
             QStringLiteral("VIEW_NAME"), TvqObjectKind::View, false, false});
        // This step is added only when the view is found, because a query that fails would end the
        // loop.
        if (env.ObjectExists(QStringLiteral("all_mviews"))) {
            // The link has to follow each catalog view in the statement. If one lacked it, remote
            // objects would be joined with local comments. As in the local branch, a null column
            // stands in for missing comments.
            const QString sql =
                env.ObjectExists(QStringLiteral("all_mview_comments"))
                    ? QStringLiteral(
                          "select * from (select t.owner as owner, t.mview_name as view_name, c.comments "
                          "as comments from all_mviews@") +
                          link + QStringLiteral(" t, all_mview_comments@") + link +
                          QStringLiteral(
                              " c where (t.owner=c.owner(+))and(t.mview_name=c.mview_name(+))) views "
                              "where (")
                    : QStringLiteral(
                          "select * from (select t.owner as owner, t.mview_name as view_name, null as "
                          "comments from all_mviews@") +
                          link + QStringLiteral(" t) views where (");
            steps.push_back({sql + views + QStringLiteral(")"), QStringLiteral("VIEW_NAME"),
                             TvqObjectKind::View, true, false});
        }
    }
    // Becomes true with the first query that succeeds and stays true, so false means that nothing
    // was loaded.
    bool result = false;
    for (const Step &step : steps) {
        // A new fetcher per step keeps the optional columns of one query from being looked for in
        // the next.
        TvqMetadataObjectFetcherFromQuery fetcher(env);
        fetcher.Filter = args.Filter;
        fetcher.SQL = step.sql;
        // Each of the statements above returns the schema under this name. A new step has to do
        // the same.
        fetcher.SchemaColumn = QStringLiteral("OWNER");
        fetcher.NameColumn = step.nameColumn;
        fetcher.DefaultObjectClass = step.kind;
        fetcher.SystemSchemas = systemSchemas;
        if (step.descriptions)
            fetcher.LongDescriptionColumn = QStringLiteral("COMMENTS");
        if (step.synonymTarget) {
            fetcher.SynonymTargetDatabaseColumn = QStringLiteral("DB_LINK");
            fetcher.SynonymTargetSchemaColumn = QStringLiteral("TABLE_OWNER");
            fetcher.SynonymTargetNameColumn = QStringLiteral("TABLE_NAME");
        }
        // Objects of the earlier steps are already in the container, so the answer is true unless
        // the very first query failed.
        if (!RunObjects(fetcher, args, "Oracle objects"))
            return result;
        result = true;
    }
    return result;
}

bool OracleLoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL())
        return false;
    // Holds "@" and the link name, or nothing for the local catalog, so one statement serves both
    // cases.
    const QString link = args.DatabaseName.isEmpty() ? QString() : QLatin1Char('@') + DatabaseNameSQL(args);
    // Turns the load filter into a condition on the given schema and table columns. An empty
    // condition becomes (0=0), since the where clause below would not parse with empty
    // parentheses.
    auto condition = [&](const QString &schema, const QString &table) {
        const QString c =
            FilterCondition(args.Filter, env.UpperFunctionName(), schema, table, TvqObjectKind::Table);
        return c.isEmpty() ? QStringLiteral("(0=0)") : c;
    };
    // Pairs the columns of both constraints by POSITION. The outer where accepts a relation if
    // either end passes the filter, so keys between a chosen table and one outside the choice are
    // kept. Sorting by owner, constraint and position keeps the columns of one key together and in
    // order.
    QString sql = QStringLiteral(
        "select * from ( select pkc.OWNER as PK_SCHEMA_NAME, pkc.TABLE_NAME as PK_TABLE_NAME, "
        "pkc.COLUMN_NAME as "
        "PK_FIELD_NAME,        fkc.OWNER as FK_SCHEMA_NAME, fkc.TABLE_NAME as FK_TABLE_NAME, fkc.COLUMN_NAME "
        "as "
        "FK_FIELD_NAME,        pkc.POSITION as ORDINAL, fk.OWNER as FK_OWNER, fk.CONSTRAINT_NAME as FK_NAME "
        "from "
        "ALL_CONSTRAINTS%2:s fk,      ALL_CONS_COLUMNS%2:s fkc,      ALL_CONS_COLUMNS%2:s pkc where "
        "(fk.CONSTRAINT_TYPE in ('R'))and       (fk.OWNER = fkc.OWNER)and(fk.CONSTRAINT_NAME = "
        "fkc.CONSTRAINT_NAME)and "
        "      (fk.R_OWNER = pkc.OWNER)and(fk.R_CONSTRAINT_NAME = pkc.CONSTRAINT_NAME)and       "
        "(fkc.POSITION = "
        "pkc.POSITION) ) r where (%0:s) or (%1:s) order by FK_OWNER, FK_NAME, ORDINAL");
    // The markers are filled by plain text replacement, %0 with the condition for the referenced
    // table and %1 with the one for the referencing table.
    sql.replace(QLatin1String("%0:s"),
                condition(QStringLiteral("PK_SCHEMA_NAME"), QStringLiteral("PK_TABLE_NAME")));
    sql.replace(QLatin1String("%1:s"),
                condition(QStringLiteral("FK_SCHEMA_NAME"), QStringLiteral("FK_TABLE_NAME")));
    // Fills all three places at once, so the constraints and both column lists come from the same
    // catalog.
    sql.replace(QLatin1String("%2:s"), link);
    TvqMetadataRelationsFetcherFromQuery fetcher(env);
    fetcher.SQL = sql;
    // The select uses the common column names, so the shared helper can set them and only the
    // ordinal has to be named.
    RelationColumns(fetcher, QStringLiteral("ORDINAL"));
    return RunRelations(fetcher, args, "Oracle relations");
}

// ---- MS Access ----

int MSAccessIsSupportConnectedServer(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 3;
    // A date between # signs is Access syntax, which other servers reject as an error, so failure
    // means 0.
    auto dataset = TryRun(env, QStringLiteral("select #01/01/01# as AccessDate"));
    if (!dataset)
        return 0;
    const int column = dataset->FindField(QStringLiteral("AccessDate"));
    if (column < 0)
        return 0;
    // Eof is tested first, so IsNull is asked only about an existing row. A result without a value
    // gives 1, a real date gives 2.
    return dataset->Eof() || dataset->IsNull(column) ? 1 : 2;
}

// ---- DB2 ----

int DB2IsSupportConnectedServer(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 3;
    // SYSDUMMY1 is the one-row table DB2 provides for selecting expressions, so the probe costs
    // little. Only success is tested.
    return TryRun(env, QStringLiteral("select USER as USER_NAME from SYSIBM.SYSDUMMY1")) ? 2 : 0;
}

QStringList DB2GetDefaultDatabaseName(TvqMetadataLoadEnvironment &env)
{
    // Looking up the table first avoids sending a statement that would fail on other servers.
    if (!env.CanExecSQL() || !env.ObjectExists(QStringLiteral("SYSIBM.SYSDUMMY1")))
        return {};
    const QVariant v =
        FirstValue(env, QStringLiteral("select CURRENT_SERVER as CATALOG_NAME from SYSIBM.SYSDUMMY1"));
    // The blanks are cut off because this name is compared with the requested database when the
    // prefix is built. Padding could make equal names differ.
    return v.isNull() ? QStringList() : QStringList{v.toString().trimmed()};
}

bool DB2GetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas)
{
    if (!env.CanExecSQL() || !env.ObjectExists(QStringLiteral("SYSIBM.SYSDUMMY1")))
        return false;
    auto dataset =
        env.ExecSQLDataset(QStringLiteral("select CURRENT SQLID as DEF_SCHEMA from SYSIBM.SYSDUMMY1"), {});
    // Stricter than the Oracle routine: an empty or null answer counts as failure here, so true
    // means that a schema was added.
    if (!dataset || dataset->Eof() || dataset->IsNull(0))
        return false;
    schemas.append(dataset->Text(0).trimmed());
    return true;
}

bool DB2GetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas, const QStringList &databaseName)
{
    return FetchSchemasList(env, schemas, databaseName,
                            QStringLiteral("select SCHEMANAME as NAME from SYSCAT.SCHEMATA order by NAME"),
                            "DB2 schemas");
}

namespace {

// Does the loading for both DB2 variants, which differ in the catalog tables they pass and in the
// list of system schemas. The result depends on the first query alone, and the table functions are
// an addition.
bool DB2ObjectsFrom(const TvqLoadMetadataArgs &args, const QString &catalog, const QString &routines,
                    const QStringList &systemSchemas)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    // Empty if no database was named or the named one is the default, otherwise the name followed
    // by a dot. It goes straight before the catalog name, so it brings its own separator.
    const QString prefix = DatabasePrefix(args, DB2GetDefaultDatabaseName(env));
    {
        TvqMetadataObjectFetcherFromQuery fetcher(env);
        fetcher.Filter = args.Filter;
        // Each group of type letters has its own filter placeholder. The groups need no further
        // parentheses, since "and" binds more tightly than "or". The inner select gives the
        // columns the names that the outer conditions and the settings below rely on.
        fetcher.SQL =
            QStringLiteral("select * from   (select     cast(creator as varchar(254)) as TABLE_SCHEMA,     "
                           "cast(name as varchar(254)) as TABLE_NAME,     cast(type as char(1)) as "
                           "TABLE_TYPE,     cast(base_schema as varchar(254)) as REF_TABLE_SCHEMA,     "
                           "cast(base_name as varchar(254)) as REF_TABLE_NAME    from ") +
            prefix + catalog + QStringLiteral(") as q where (TABLE_TYPE in ('H','L','P','T','U'))and(") +
            vqFilterPlaceholderTables + QStringLiteral(") or (TABLE_TYPE in ('V','W','M','S'))and(") +
            vqFilterPlaceholderViews + QStringLiteral(") or (TABLE_TYPE in ('A','N'))and(") +
            vqFilterPlaceholderSynonyms + QStringLiteral(") for fetch only");
        fetcher.SchemaColumn = QStringLiteral("TABLE_SCHEMA");
        fetcher.NameColumn = QStringLiteral("TABLE_NAME");
        fetcher.TypeColumn = QStringLiteral("TABLE_TYPE");
        // For an alias, base_schema and base_name in the catalog say which object it stands for.
        fetcher.SynonymTargetSchemaColumn = QStringLiteral("REF_TABLE_SCHEMA");
        fetcher.SynonymTargetNameColumn = QStringLiteral("REF_TABLE_NAME");
        // The three lists together cover exactly the eleven letters the where clause lets through.
        // A letter added there needs a place in one of these lists too.
        fetcher.TableTypes = QVariantList{"H", "L", "P", "N", "S", "T", "U"};
        fetcher.ViewTypes = QVariantList{"V", "W", "M"};
        fetcher.SynonymTypes = QStringLiteral("A");
        fetcher.SystemSchemas = systemSchemas;
        fetcher.TrimValues = true;
        if (!RunObjects(fetcher, args, "DB2 objects"))
            return false;
    }
    // Starts a second query with its own fetcher, so the type and synonym columns of the first one
    // are not carried over.
    if (env.ObjectExists(QStringLiteral("sysibm.sysroutines"))) {
        TvqMetadataObjectFetcherFromQuery fetcher(env);
        fetcher.Filter = args.Filter;
        // Routine type F with function type T selects table functions, which can stand in a from
        // clause. Scalar functions and ordinary procedures are left out.
        fetcher.SQL = QStringLiteral("select * from ") + routines +
                      QStringLiteral(" where routinetype = 'F' and function_type = 'T' and (") +
                      vqFilterPlaceholderProcedures + QStringLiteral(") FOR FETCH ONLY");
        fetcher.SchemaColumn = QStringLiteral("ROUTINESCHEMA");
        fetcher.NameColumn = QStringLiteral("ROUTINENAME");
        fetcher.DefaultObjectClass = TvqObjectKind::Procedure;
        fetcher.SystemSchemas = systemSchemas;
        fetcher.TrimValues = true;
        // The result is dropped on purpose: the tables and views are loaded by now, and a failure
        // here is only logged.
        RunObjects(fetcher, args, "DB2 table functions");
    }
    return true;
}

// Both DB2 variants use this list, so a schema added here is treated as a system schema in both.
const QStringList kDB2SystemSchemas{"syscat",  "sysfun",   "sysibm",   "sysstat",
                                    "sysproc", "systools", "sysibmadm"};

} // namespace

bool DB2LoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    // Without sysibm.systables there is nothing to read, so the method ends before the default
    // database is queried.
    if (!args.Env->CanExecSQL() || !args.Env->ObjectExists(QStringLiteral("sysibm.systables")))
        return false;
    return DB2ObjectsFrom(args, QStringLiteral("sysibm.systables"), QStringLiteral("sysibm.sysroutines"),
                          kDB2SystemSchemas);
}

bool DB2iSeriesLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    if (!args.Env->CanExecSQL())
        return false;
    // Puts the two iSeries schemas in front of the seven common ones, nine in all.
    return DB2ObjectsFrom(args, QStringLiteral("qsys2.systables"), QStringLiteral("qsys2.sysroutines"),
                          QStringList{"qsys", "qsys2"} + kDB2SystemSchemas);
}

bool DB2LoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL() || !env.ObjectExists(QStringLiteral("sysibm.sqlforeignkeys")))
        return false;
    const QString prefix = DatabasePrefix(args, DB2GetDefaultDatabaseName(env));
    TvqMetadataRelationsFetcherFromQuery fetcher(env);
    // The where clause drops rows in which a column refers to itself, with schema, table and
    // column all the same. A table that refers to itself through another column stays, such as
    // EMP.MANAGER to EMP.ID. Sorting by key name and then KEY_SEQ keeps the columns of each key
    // together.
    fetcher.SQL =
        QStringLiteral("select * from ") + prefix +
        QStringLiteral("sysibm.sqlforeignkeys where pktable_schem<>fktable_schem or "
                       "pktable_name<>fktable_name or pkcolumn_name<>fkcolumn_name order by fktable_schem, "
                       "fktable_name, fk_name, key_seq for fetch only");
    fetcher.PKSchemaColumn = QStringLiteral("PKTABLE_SCHEM");
    fetcher.PKTableColumn = QStringLiteral("PKTABLE_NAME");
    fetcher.PKFieldColumn = QStringLiteral("PKCOLUMN_NAME");
    fetcher.FKSchemaColumn = QStringLiteral("FKTABLE_SCHEM");
    fetcher.FKTableColumn = QStringLiteral("FKTABLE_NAME");
    fetcher.FKFieldColumn = QStringLiteral("FKCOLUMN_NAME");
    fetcher.OrdinalColumn = QStringLiteral("KEY_SEQ");
    // Blank padding in schema, table or column names would keep them from matching the loaded
    // objects.
    fetcher.TrimValues = true;
    return RunRelations(fetcher, args, "DB2 relations");
}

// ---- Sybase ----

bool SybaseIsASA(TvqMetadataLoadEnvironment &env)
{
    // On a server without this function the query fails, FirstValue answers null and the text is
    // empty, so the result is false without a special case.
    const QString text = FirstValue(env, QStringLiteral("select xp_msver('CompanyName')")).toString();
    return text.contains(QLatin1String("Sybase")) || text.contains(QLatin1String("iAnywhere"));
}

bool SybaseIsASE(TvqMetadataLoadEnvironment &env)
{
    // @@version begins with the product name on ASE. As above, a failed query gives an empty text
    // and therefore false.
    return FirstValue(env, QStringLiteral("select @@version"))
        .toString()
        .contains(QLatin1String("Adaptive Server Enterprise"));
}

int SybaseIsSupportConnectedServer(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 3;
    // The second probe is sent only if the first did not match. There is no middle answer of 1
    // here: the server is one of the two products or it is not supported.
    return SybaseIsASA(env) || SybaseIsASE(env) ? 2 : 0;
}

QStringList SybaseGetDefaultDatabaseName(TvqMetadataLoadEnvironment &env)
{
    const QVariant v = FirstValue(env, QStringLiteral("select cast(DB_NAME(DB_ID()) as varchar(255))"));
    return v.isNull() ? QStringList() : QStringList{v.toString()};
}

bool SybaseGetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas)
{
    // The list may already hold names from the caller, so success is measured by growth and not by
    // the list being non-empty.
    const int before = int(schemas.size());
    const QVariant v = FirstValue(env, QStringLiteral("select cast(user_name() as varchar(255))"));
    if (!v.isNull())
        schemas.append(v.toString());
    // The owner dbo is added after the user's own name, so the user's schema comes first. For a
    // user "sales" the list becomes sales, dbo. For "DBO" nothing more is added, because case is
    // ignored.
    if (!schemas.contains(QStringLiteral("dbo"), Qt::CaseInsensitive))
        schemas.append(QStringLiteral("dbo"));
    return schemas.size() > before;
}

bool SybaseGetDatabasesList(TvqMetadataLoadEnvironment &env, QStringList &list)
{
    if (!env.CanExecSQL())
        return false;
    // The try block takes the place of TryExecute and also covers reading the rows, so a failure
    // at either point is logged and answers false.
    try {
        TvqMetadataDatabasesFetcherFromQuery fetcher(env);
        fetcher.SQL = QStringLiteral("exec sp_databases");
        fetcher.NameColumn = QStringLiteral("DATABASE_NAME");
        fetcher.FetchDatabases(list);
        return true;
    } catch (const std::exception &e) {
        LogFailure("Sybase databases", e);
        return false;
    }
}

bool SybaseGetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas,
                          const QStringList &databaseName)
{
    // In Sybase, objects belong to database users, so the user list serves as the list of schemas.
    return FetchSchemasList(env, schemas, databaseName,
                            QStringLiteral("select NAME from SYSUSERS order by NAME"), "Sybase schemas");
}

bool SybaseLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL())
        return false;
    TvqMetadataObjectFetcherFromQuery fetcher(env);
    // The procedure is called in the database whose tables are wanted: for a database sales the
    // text is "exec sales.dbo.sp_tables". Without a name it runs in the current one.
    fetcher.SQL = args.DatabaseName.isEmpty()
                      ? QStringLiteral("exec dbo.sp_tables")
                      : QStringLiteral("exec ") + DatabaseNameSQL(args) + QStringLiteral(".dbo.sp_tables");
    fetcher.SchemaColumn = QStringLiteral("TABLE_OWNER");
    fetcher.UseTableListingColumns();
    fetcher.SystemSchemas = QStringList{QStringLiteral("sys"), QStringLiteral("rs_systabgroup")};
    return RunObjects(fetcher, args, "Sybase objects");
}

// The two products keep foreign keys in different catalogs, so the server is identified first.
// Neither a match nor a usable probe gives false and leaves the container untouched.
bool SybaseLoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    if (SybaseIsASA(*args.Env))
        return SybaseASALoadMetadataRelations(args);
    if (SybaseIsASE(*args.Env))
        return SybaseASELoadMetadataRelations(args);
    return false;
}

bool SybaseASALoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL())
        return false;
    // The prefix goes before the SYS owner, so it has to be either empty or end with a dot.
    const QString prefix = DatabasePrefix(args, SybaseGetDefaultDatabaseName(env));
    // A foreign_key_id is numbered within its table, so the join to SYSFKCOL and the sort order
    // both use it together with foreign_table_id. With the id alone, columns of unrelated keys
    // would be mixed.
    QString sql = QStringLiteral(
        "select   pktbluser.user_name as PK_SCHEMA_NAME, pktbl.table_name as PK_TABLE_NAME, "
        "pkcol.column_name as "
        "PK_FIELD_NAME,   fktbluser.user_name as FK_SCHEMA_NAME, fktbl.table_name as FK_TABLE_NAME, "
        "fkcol.column_name as FK_FIELD_NAME,   fkcols.foreign_key_id as FOREIGN_KEY_ID from "
        "%0:sSYS.SYSFOREIGNKEY fk "
        "  "
        "inner join %0:sSYS.SYSFKCOL fkcols on fk.foreign_table_id=fkcols.foreign_table_id and "
        "fk.foreign_key_id=fkcols.foreign_key_id   inner join %0:sSYS.SYSCOLUMN pkcol on "
        "fk.primary_table_id=pkcol.table_id and fkcols.primary_column_id=pkcol.column_id   inner join "
        "%0:sSYS.SYSCOLUMN fkcol on fk.foreign_table_id=fkcol.table_id and fkcols.foreign_column_id "
        "=fkcol.column_id   inner join %0:sSYS.SYSTABLE pktbl on fk.primary_table_id=pktbl.table_id   inner "
        "join "
        "%0:sSYS.SYSUSERPERM pktbluser on pktbluser.user_id=pktbl.creator   inner join %0:sSYS.SYSTABLE "
        "fktbl on "
        "fk.foreign_table_id=fktbl.table_id   inner join %0:sSYS.SYSUSERPERM fktbluser on "
        "fktbluser.user_id=fktbl.creator order by fk.foreign_table_id, fk.foreign_key_id");
    // Replaces every occurrence, so all catalog tables of the join are read from the same
    // database.
    sql.replace(QLatin1String("%0:s"), prefix);
    TvqMetadataRelationsFetcherFromQuery fetcher(env);
    fetcher.SQL = sql;
    // The empty argument says there is no ordinal column, since the statement does not select one.
    RelationColumns(fetcher, QString());
    // With no ordinal, the id is what shows which rows form one key, even when two keys join the
    // same pair of tables.
    fetcher.RelationIdColumn = QStringLiteral("FOREIGN_KEY_ID");
    return RunRelations(fetcher, args, "Sybase ASA relations");
}

bool SybaseASELoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL())
        return false;
    const QStringList defaultName = SybaseGetDefaultDatabaseName(env);
    QString prefix, database;
    // Both texts stay empty unless a database other than the current one was asked for. If the
    // current name cannot be read, the current database is used.
    if (!args.DatabaseName.isEmpty() && !defaultName.isEmpty() &&
        !env.SameNames(ServerDatabaseName(args), defaultName)) {
        // The name is needed in two forms: as the server stores it for a string literal, and as
        // SQL with a dot for the prefix of the catalog tables.
        database = ServerDatabaseName(args).join(QLatin1Char('.'));
        prefix = DatabaseNameSQL(args) + QLatin1Char('.');
    }
    // One branch per key column (the catalog keeps up to 16 of them); the column's place in the key
    // orders each key's rows, so the field pairs come in key order.
    QStringList branches;
    // The catalog has one numbered column per key position, so each pass writes one select. For k
    // = 3 it reads refkey3 and fokey3, sets key_seq to 3 and keeps only rows where fokey3 is not
    // 0, that is, keys with at least three columns.
    for (int k = 1; k <= kMaxKeyColumns; ++k) {
        // "%0:s" stays for the prefix, so the key number goes in with replace, not arg.
        branches.append(QStringLiteral("select pk_database_id = pmrydbid, pk_table_id = reftabid, "
                                       "pk_field_id = refkey#, fk_database_id = frgndbid, fk_table_id = "
                                       "tableid, fk_field_id = fokey#, foreign_key_id = constrid, key_seq = "
                                       "# from %0:sdbo.sysreferences where fokey# != 0")
                            .replace(QLatin1Char('#'), QString::number(k)));
    }
    // The outer select turns the ids into names. The object and column functions also get the
    // database id, because a key may reach into another database. If db_name gives null for an id,
    // the literal put in for %1:s is used instead.
    QString sql =
        QStringLiteral("select     pk_table_id,     pk_database_name = isnull(db_name(r.pk_database_id), "
                       "%1:s),     pk_schema_name = user_name(pko.uid),     pk_table_name = "
                       "object_name(r.pk_table_id, r.pk_database_id),     pk_field_name = "
                       "col_name(r.pk_table_id,r.pk_field_id,r.pk_database_id),     fk_table_id,     "
                       "fk_database_name = isnull(db_name(r.fk_database_id), %1:s),     fk_schema_name = "
                       "user_name(fko.uid),     fk_table_name = object_name(r.fk_table_id, "
                       "r.fk_database_id),     fk_field_name = "
                       "col_name(r.fk_table_id,r.fk_field_id,r.fk_database_id),     foreign_key_id,     "
                       "key_seq from     (") +
        branches.join(QLatin1String(" union all ")) +
        QStringLiteral(") r,     %0:sdbo.sysobjects pko,     %0:sdbo.sysobjects fko where "
                       "(r.pk_table_id=pko.id) and (r.fk_table_id=fko.id) order by pk_table_id, fk_table_id, "
                       "foreign_key_id, key_seq");
    // Done after the branches are joined in, because each of them contains this marker as well.
    sql.replace(QLatin1String("%0:s"), prefix);
    // SQLQuote makes the name a string literal, as isnull expects a value here and not an
    // identifier.
    sql.replace(QLatin1String("%1:s"), SQLQuote(database));
    TvqMetadataRelationsFetcherFromQuery fetcher(env);
    fetcher.SQL = sql;
    // Called before the settings below, since its empty argument stands for "no ordinal" and
    // KEY_SEQ is assigned afterwards. In the opposite order the ordinal could be lost.
    RelationColumns(fetcher, QString());
    // ASE keys can cross databases, so each end reports its own database, unlike in the ASA query.
    fetcher.PKDatabaseColumn = QStringLiteral("PK_DATABASE_NAME");
    fetcher.FKDatabaseColumn = QStringLiteral("FK_DATABASE_NAME");
    fetcher.RelationIdColumn = QStringLiteral("FOREIGN_KEY_ID");
    fetcher.OrdinalColumn = QStringLiteral("KEY_SEQ");
    return RunRelations(fetcher, args, "Sybase ASE relations");
}

// ---- Informix ----

int InformixIsSupportConnectedServer(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 3;
    // A working query gives 1, and this routine has no case that gives 2. The function dbinfo and
    // the "first 1" clause are Informix syntax, so other servers fail and give 0.
    return TryRun(env, QStringLiteral("select first 1 dbinfo('version', 'full') from systables")) ? 1 : 0;
}

int InformixGetServerVersion(TvqMetadataLoadEnvironment &env)
{
    if (!env.CanExecSQL())
        return 11;
    const QVariant v =
        FirstValue(env, QStringLiteral("select first 1 dbinfo('version', 'major') from systables"));
    bool ok = false;
    const int version = v.toString().trimmed().toInt(&ok);
    // A null value would also clear ok, as its text is empty. Whatever cannot be read as a number
    // is answered with 11.
    if (v.isNull() || !ok)
        return 11;
    // The result lies between 8 and 11: a server reporting 7 is treated as 8, and one reporting 14
    // as 11.
    return std::clamp(version, 8, 11);
}

bool InformixGetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas,
                            const QStringList &databaseName)
{
    // The owners are taken from the table list, so "distinct" is needed to get each once, and an
    // owner without tables does not appear.
    return FetchSchemasList(env, schemas, databaseName,
                            QStringLiteral("select distinct OWNER as NAME from SYSTABLES order by NAME"),
                            "Informix schemas");
}

bool InformixLoadMetadataObjects(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    // The query names no database and reads the connected one, so a request for a named database
    // is refused.
    if (!env.CanExecSQL() || !args.DatabaseName.isEmpty() || !env.ObjectExists(QStringLiteral("systables")))
        return false;
    // No type values are set below, in contrast to the other loaders. The raw tabtype letter is
    // passed on through TypeColumn to this Informix fetcher.
    TvqIfxSQLMetadataObjectFetcherFromQuery fetcher(env);
    fetcher.SQL = QStringLiteral(
        "select tabname as TABLE_NAME, owner as TABLE_OWNER, tabtype as TABLE_TYPE from systables");
    fetcher.SchemaColumn = QStringLiteral("TABLE_OWNER");
    fetcher.NameColumn = QStringLiteral("TABLE_NAME");
    fetcher.TypeColumn = QStringLiteral("TABLE_TYPE");
    fetcher.SystemSchemas = QStringList{QStringLiteral("INFORMIX")};
    // The owner is a blank-padded column. Without trimming it would not equal the system schema
    // name INFORMIX given above.
    fetcher.TrimValues = true;
    return RunObjects(fetcher, args, "Informix objects");
}

bool InformixLoadMetadataRelations(const TvqLoadMetadataArgs &args)
{
    TvqMetadataLoadEnvironment &env = *args.Env;
    if (!env.CanExecSQL() || !args.DatabaseName.isEmpty())
        return false;
    // The statement joins all five tables, so a single missing one would make it fail. Checking
    // first ends the load without sending it.
    for (const char *table : {"syscolumns", "systables", "sysconstraints", "sysreferences", "sysindexes"}) {
        if (!env.ObjectExists(QString::fromLatin1(table)))
            return false;
    }
    TvqMetadataRelationsFetcherFromQuery fetcher(env);
    fetcher.TrimValues = true;
    // The foreign key's index and the referenced key's index list their columns in key order, in
    // part1 ... part16 (0 where unused, negative for a descending column): one branch pairs part k of
    // both. The select numbers order the union (Informix orders a union by them or by display labels).
    QStringList branches;
    // For k = 2 the branch pairs part2 of both indexes and sets ORDINAL to 2. Column numbers start
    // at 1, so an unused part with 0 matches no column and the branch returns nothing for shorter
    // keys. The abs call lets descending columns match too.
    for (int k = 1; k <= kMaxKeyColumns; ++k) {
        // The one arg call replaces each %1 in the text, both in the two part columns and in
        // ORDINAL, so the three cannot get out of step.
        branches.append(
            QStringLiteral(
                "select n.owner as PK_SCHEMA_NAME, n.tabname as PK_TABLE_NAME, p.colname as "
                "PK_FIELD_NAME, t.owner as FK_SCHEMA_NAME, t.tabname as FK_TABLE_NAME, c.colname as "
                "FK_FIELD_NAME, %1 as ORDINAL, s.constrid as RELATION_ID from sysconstraints s, "
                "systables t, sysindexes i, sysreferences r, sysconstraints rc, sysindexes ri, "
                "systables n, syscolumns c, syscolumns p where s.constrtype = 'R' and t.tabid = "
                "s.tabid and i.idxname = s.idxname and i.tabid = s.tabid and r.constrid = "
                "s.constrid and rc.constrid = r.primary and ri.idxname = rc.idxname and ri.tabid = "
                "rc.tabid and n.tabid = r.ptabid and c.tabid = t.tabid and c.colno = abs(i.part%1) "
                "and p.tabid = n.tabid and p.colno = abs(ri.part%1)")
                .arg(k));
    }
    // The numbers mean FK_TABLE_NAME, RELATION_ID and ORDINAL: rows are grouped by table and key,
    // then put in key order. Adding or moving a column in the select list means these numbers have
    // to be counted again.
    fetcher.SQL = branches.join(QLatin1String(" union all ")) + QStringLiteral(" order by 5, 8, 7");
    // Two keys between the same tables differ only in this constraint id, so it is needed to keep
    // their columns apart.
    fetcher.RelationIdColumn = QStringLiteral("RELATION_ID");
    RelationColumns(fetcher, QStringLiteral("ORDINAL"));
    return RunRelations(fetcher, args, "Informix relations");
}
