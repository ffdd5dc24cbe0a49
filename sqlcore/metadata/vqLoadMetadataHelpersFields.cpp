// Field catalogs of MySQL/MariaDB, PostgreSQL, SQLite and Firebird: the columns of one table, or of every
// table at once (one statement per server instead of one per table).
#include "sqlcore/metadata/vqLoadMetadataHelpersPrivate.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"

using namespace vqLoadDetail;

namespace {

// The columns every field catalog below returns.
void FieldColumns(TvqMetadataFieldsFetcherFromDataset &fetcher)
{
    // These names must match the aliases in the four SQL builders below. A new builder has to
    // return all of them, with a constant where the server offers no figure, as the SQLite one
    // does with 0 for size, precision and scale.
    fetcher.NameColumn = QStringLiteral("COLUMN_NAME");
    fetcher.TypeNameColumn = QStringLiteral("DATA_TYPE");
    fetcher.SizeColumn = QStringLiteral("FIELD_SIZE");
    fetcher.PrecisionColumn = QStringLiteral("FIELD_PRECISION");
    fetcher.ScaleColumn = QStringLiteral("FIELD_SCALE");
    fetcher.NullableColumn = QStringLiteral("IS_NULLABLE");
    fetcher.PrimaryKeyColumn = QStringLiteral("IS_PRIMARY_KEY");
}

// On false the statement did not run and the field list has not been touched. A statement that
// runs but finds no rows is no failure here, so true does not prove that the table exists.
bool LoadOneTable(TvqMetadataLoadEnvironment &env, const QString &sql, const TvqParams &params,
                  std::vector<TvqLoadedField> &fields, const char *what, bool trim = false)
{
    TvqMetadataFieldsFetcherFromQuery fetcher(env);
    fetcher.SQL = sql;
    fetcher.Params = params;
    fetcher.TrimValues = trim;
    FieldColumns(fetcher);
    if (!TryExecute(fetcher, what))
        return false;
    fetcher.FetchFields(fields);
    return true;
}

// Rows ordered by table: each table's rows go to its loaded object; tables not loaded are skipped.
bool LoadAllTables(TvqMetadataLoadEnvironment &env, const QString &sql, const TvqParams &params,
                   TvqMetadataRecords &records, const char *what, bool trim = false)
{
    // One forward pass over the result serves all tables. This works only because each builder
    // sorts by table first, and by schema before that where it returns one; unsorted rows would
    // split a table into several groups.
    std::unique_ptr<TvqMetadataDataset> rows = TryRun(env, sql, params);
    if (!rows) {
        qCInfo(lcMetadataLoad) << what << "not loaded";
        return false;
    }
    // The schema column is optional: of the builders here, only the PostgreSQL one returns it.
    // Without it the schema stays empty, both in the comparison and in the lookup.
    const int schemaColumn = rows->FindField(QStringLiteral("TABLE_SCHEMA"));
    const int tableColumn = rows->FieldByName(QStringLiteral("TABLE_NAME"));
    // The column names are taken once and given to each group's in-memory dataset, so the fetcher
    // can find its columns by the same aliases as in the full result.
    QStringList columns;
    for (int i = 0; i < rows->FieldCount(); ++i)
        columns.append(rows->FieldName(i));
    // Each pass takes one table's rows. The first row always equals its own key, so the inner loop
    // consumes at least one row and the outer loop moves on. Rows for tables a, a, b give a group
    // of two and then a group of one.
    while (!rows->Eof()) {
        const QString schema = schemaColumn < 0 ? QString() : rows->Text(schemaColumn);
        const QString table = trim ? rows->Text(tableColumn).trimmed() : rows->Text(tableColumn);
        std::vector<QVariantList> group;
        // Eof is tested first, so no text is read past the last row. The table name is trimmed
        // here just as it was for the key; otherwise a padded name would never equal its trimmed
        // key.
        while (!rows->Eof() && (schemaColumn < 0 || rows->Text(schemaColumn) == schema) &&
               (trim ? rows->Text(tableColumn).trimmed() : rows->Text(tableColumn)) == table) {
            QVariantList row;
            for (int i = 0; i < rows->FieldCount(); ++i)
                row.append(rows->Value(i));
            group.push_back(std::move(row));
            rows->Next();
        }
        // The lookup comes after the group has been read, so skipping a table that is not loaded
        // leaves the cursor at the start of the next one.
        TvqMetadataRecords::Entry *entry = records.Find(schema, table);
        if (entry == nullptr)
            continue;
        TvqMemoryDataset dataset(columns, std::move(group));
        TvqMetadataFieldsFetcherFromDataset fetcher(env);
        // The fetcher gets only the address of this local dataset. The dataset is declared first,
        // so it is destroyed after the fetcher that points to it.
        fetcher.Dataset = &dataset;
        fetcher.TrimValues = trim;
        FieldColumns(fetcher);
        fetcher.FetchFields(entry->Fields);
        // The flag is set only once the fetch has returned, so an exception leaves the entry
        // unmarked. Entries for which the result has no rows are not marked either.
        entry->FieldsLoaded = true;
    }
    return true;
}

// The namedDatabase flag chooses between a bound :DATABASE_NAME and the session's DATABASE(), so
// it must agree with whether the caller binds that parameter. DATA_TYPE comes from column_type,
// which holds the full declaration, such as varchar(20), and not just the base name.
QString MySQLFieldsSQL(bool all, bool namedDatabase)
{
    return QStringLiteral(
               "select table_name as TABLE_NAME, column_name as COLUMN_NAME, column_type as DATA_TYPE, "
               "character_maximum_length as FIELD_SIZE, numeric_precision as FIELD_PRECISION, "
               "numeric_scale as FIELD_SCALE, case when is_nullable = 'NO' then 0 else 1 end as "
               "IS_NULLABLE, case when column_key = 'PRI' then 1 else 0 end as IS_PRIMARY_KEY from "
               "information_schema.columns where table_schema = ") +
           (namedDatabase ? QStringLiteral(":DATABASE_NAME") : QStringLiteral("DATABASE()")) +
           (all ? QString() : QStringLiteral(" and table_name = :TABLE_NAME")) +
           QStringLiteral(" order by table_name, ordinal_position");
}

// With all set, the tables of every schema come back, sorted by schema, then table, then column
// number, as LoadAllTables needs. The left join keeps tables without a primary key, and coalesce
// turns their null test into false. A table has at most one primary key, so the join does not
// repeat columns.
QString PostgreSQLFieldsSQL(bool all)
{
    // Sizes are unpacked from atttypmod, which is offset by 4; a string column with 24 has size
    // 20. In the packed form, 655366 less 4 is 655362, whose upper 16 bits give precision 10 and
    // lower 16 bits give scale 2. Values of 4 or less carry no size and yield 0.
    return QStringLiteral(
               "select n.nspname as TABLE_SCHEMA, c.relname as TABLE_NAME, a.attname as COLUMN_NAME, "
               "pg_catalog.format_type(a.atttypid, a.atttypmod) as DATA_TYPE, case when a.atttypmod > 4 and "
               "t.typcategory = 'S' then a.atttypmod - 4 else 0 end as FIELD_SIZE, case when a.atttypid = "
               "1700 and "
               "a.atttypmod > 4 then ((a.atttypmod - 4) >> 16) & 65535 else 0 end as FIELD_PRECISION, case "
               "when "
               "a.atttypid = 1700 and a.atttypmod > 4 then (a.atttypmod - 4) & 65535 else 0 end as "
               "FIELD_SCALE, not "
               "a.attnotnull as IS_NULLABLE, coalesce(a.attnum = any(pk.conkey), false) as IS_PRIMARY_KEY "
               "from "
               "pg_catalog.pg_attribute a inner join pg_catalog.pg_class c on a.attrelid = c.oid inner join "
               "pg_catalog.pg_namespace n on c.relnamespace = n.oid inner join pg_catalog.pg_type t on t.oid "
               "= "
               "a.atttypid left join pg_catalog.pg_constraint pk on pk.conrelid = c.oid and pk.contype = 'p' "
               "where "
               "a.attnum > 0 and not a.attisdropped and c.relkind in ('r','p','v','m','f')") +
           (all ? QString() : QStringLiteral(" and n.nspname = :SCHEMA_NAME and c.relname = :TABLE_NAME")) +
           QStringLiteral(" order by n.nspname, c.relname, a.attnum");
}

// The master text goes into the statement as it is, so it must already be quoted, and it must name
// the same database as the bound :DATABASE_NAME. The pk value is a column's place within the key,
// so in a two-column key the values 1 and 2 both become 1.
QString SQLiteFieldsSQL(bool all, const QString &master)
{
    return QStringLiteral(
               "select m.name as TABLE_NAME, p.name as COLUMN_NAME, p.type as DATA_TYPE, 0 as FIELD_SIZE, "
               "0 as FIELD_PRECISION, 0 as FIELD_SCALE, case when p.\"notnull\" = 0 then 1 else 0 end as "
               "IS_NULLABLE, case when p.pk > 0 then 1 else 0 end as IS_PRIMARY_KEY from ") +
           master +
           QStringLiteral(
               " m, pragma_table_info(m.name, :DATABASE_NAME) p where m.type in ('table', 'view')") +
           (all ? QString() : QStringLiteral(" and m.name = :TABLE_NAME")) +
           QStringLiteral(" order by m.name, p.cid");
}

// Scale is stored as zero or a negative number, so -2 is negated to 2. The null flag is taken from
// the column, then from its domain, then as 0, which makes a column nullable unless one of them
// forbids it. Type codes not listed come back as UNKNOWN.
QString FirebirdFieldsSQL(bool all)
{
    return QStringLiteral(
               "select rf.RDB$RELATION_NAME as TABLE_NAME, rf.RDB$FIELD_NAME as COLUMN_NAME, case "
               "f.RDB$FIELD_TYPE "
               "when 7 then 'SMALLINT' when 8 then 'INTEGER' when 16 then 'BIGINT' when 10 then 'FLOAT' when "
               "27 then "
               "'DOUBLE PRECISION' when 12 then 'DATE' when 13 then 'TIME' when 35 then 'TIMESTAMP' when 14 "
               "then "
               "'CHAR' when 37 then 'VARCHAR' when 261 then 'BLOB' when 23 then 'BOOLEAN' else 'UNKNOWN' end "
               "as "
               "DATA_TYPE, f.RDB$CHARACTER_LENGTH as FIELD_SIZE, f.RDB$FIELD_PRECISION as FIELD_PRECISION, "
               "-f.RDB$FIELD_SCALE as FIELD_SCALE, case when coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) "
               "= 1 then "
               "0 else 1 end as IS_NULLABLE, case when exists (select 1 from RDB$RELATION_CONSTRAINTS rc "
               "join "
               "RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME where rc.RDB$RELATION_NAME = "
               "rf.RDB$RELATION_NAME and rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and s.RDB$FIELD_NAME = "
               "rf.RDB$FIELD_NAME) then 1 else 0 end as IS_PRIMARY_KEY from RDB$RELATION_FIELDS rf join "
               "RDB$FIELDS f "
               "on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE") +
           (all ? QString() : QStringLiteral(" where rf.RDB$RELATION_NAME = :TABLE_NAME")) +
           QStringLiteral(" order by rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION");
}

// No database name means main, so the statement and its parameter can always name a database
// explicitly.
QString SQLiteDatabase(const QStringList &database)
{
    const QString text = database.join(QLatin1Char('.'));
    return text.isEmpty() ? QStringLiteral("main") : text;
}

// The temporary database keeps its catalog under another table name and is matched in any case, so
// TEMP also gives temp.sqlite_temp_master. Any other name is quoted, since it becomes part of the
// SQL text.
QString SQLiteMaster(TvqMetadataLoadEnvironment &env, const QString &database)
{
    return database.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("temp.sqlite_temp_master")
               : env.QuoteIdentifier(database) + QStringLiteral(".sqlite_master");
}

} // namespace

// Only the last part of the database name is used. The same isEmpty test decides on the parameter
// and on the placeholder; if the two differed, a parameter would be left over or missing.
bool MySQLLoadTableFields(TvqMetadataLoadEnvironment &env, const QStringList &database, const QString &table,
                          std::vector<TvqLoadedField> &fields)
{
    TvqParams params{{QStringLiteral("TABLE_NAME"), table}};
    if (!database.isEmpty())
        params.emplace_back(QStringLiteral("DATABASE_NAME"), database.last());
    return LoadOneTable(env, MySQLFieldsSQL(false, !database.isEmpty()), params, fields, "MySQL fields");
}

// The statement returns no schema, so records are looked up by table name with an empty schema.
bool MySQLLoadAllFields(TvqMetadataLoadEnvironment &env, const QStringList &database,
                        TvqMetadataRecords &records)
{
    TvqParams params;
    if (!database.isEmpty())
        params.emplace_back(QStringLiteral("DATABASE_NAME"), database.last());
    return LoadAllTables(env, MySQLFieldsSQL(true, !database.isEmpty()), params, records, "MySQL fields");
}

// The schema is compared exactly and there is no fallback to the search path, so the caller must
// pass the real schema name.
bool PostgreSQLLoadTableFields(TvqMetadataLoadEnvironment &env, const QString &schema, const QString &table,
                               std::vector<TvqLoadedField> &fields)
{
    return LoadOneTable(env, PostgreSQLFieldsSQL(false),
                        {{QStringLiteral("SCHEMA_NAME"), schema}, {QStringLiteral("TABLE_NAME"), table}},
                        fields, "PostgreSQL fields");
}

// Nothing restricts the schemas, so columns of system tables are read as well; those whose tables
// are not among the records are dropped by LoadAllTables.
bool PostgreSQLLoadAllFields(TvqMetadataLoadEnvironment &env, TvqMetadataRecords &records)
{
    return LoadAllTables(env, PostgreSQLFieldsSQL(true), {}, records, "PostgreSQL fields");
}

bool SQLiteLoadTableFields(TvqMetadataLoadEnvironment &env, const QStringList &database, const QString &table,
                           std::vector<TvqLoadedField> &fields)
{
    const QString name = SQLiteDatabase(database);
    return LoadOneTable(env, SQLiteFieldsSQL(false, SQLiteMaster(env, name)),
                        {{QStringLiteral("DATABASE_NAME"), name}, {QStringLiteral("TABLE_NAME"), table}},
                        fields, "SQLite fields");
}

bool SQLiteLoadAllFields(TvqMetadataLoadEnvironment &env, const QStringList &database,
                         TvqMetadataRecords &records)
{
    const QString name = SQLiteDatabase(database);
    return LoadAllTables(env, SQLiteFieldsSQL(true, SQLiteMaster(env, name)),
                         {{QStringLiteral("DATABASE_NAME"), name}}, records, "SQLite fields");
}

// Firebird pads its catalog names with spaces, hence the trimming of fetched values. The table
// parameter can be given without padding, as trailing spaces do not count in the comparison.
bool FirebirdLoadTableFields(TvqMetadataLoadEnvironment &env, const QString &table,
                             std::vector<TvqLoadedField> &fields)
{
    return LoadOneTable(env, FirebirdFieldsSQL(false), {{QStringLiteral("TABLE_NAME"), table}}, fields,
                        "Firebird fields", true);
}

// Trimming matters twice here: for the table name used to find the record, and for the values the
// fetcher reads. Without it a padded name would not match a record stored without spaces.
bool FirebirdLoadAllFields(TvqMetadataLoadEnvironment &env, TvqMetadataRecords &records)
{
    return LoadAllTables(env, FirebirdFieldsSQL(true), {}, records, "Firebird fields", true);
}
