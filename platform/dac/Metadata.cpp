/*
 * Lists a database's tables or columns as a MemoryTable with the same column names whatever the
 * server. metadata() checks the kind and the restrictions, connects, and chooses a route by driver
 * name. QODBC goes to odbcMetadata(), which assembles rows from the driver's listings; the other
 * known drivers run a statement from catalogSql() through Query. Those rows are copied, renamed to
 * the common names, adjusted for Firebird or SQLite, and returned. The catalog statements, the
 * name lists and the row indexes used in the code all depend on one column order.
 */
#include "platform/dac/Metadata.h"

#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/OdbcListing.h"
#include "platform/dac/Query.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <array>

namespace dac {

namespace {

// The order is part of the contract: query results are renamed by position from these lists,
// fillSqliteSizes() writes by index and ORDER BY counts columns. A column added or moved here has
// to change in each catalog query and in the rows of odbcMetadata() as well.
const QStringList kTableColumns{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"};
const QStringList kColumnColumns{"TABLE_CATALOG",   "TABLE_SCHEMA", "TABLE_NAME",   "COLUMN_NAME",
                                 "COLUMN_POSITION", "DATA_TYPE",    "DATA_LENGTH",  "DATA_PRECISION",
                                 "DATA_SCALE",      "NULLABLE",     "DEFAULT_VALUE"};
// Written in upper case because metadata() upper-cases a restriction's name before looking it up.
// Each name must also be a column of the result, since it goes into the WHERE clause.
const QStringList kTableRestrictions{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"};
const QStringList kColumnRestrictions{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME"};

// Catalog queries per driver. Each yields the kind's columns in order, under those names as
// unquoted aliases, so that the outer restriction filter can refer to them on every server.
const char *const kSqliteTables = R"(
SELECT '' AS TABLE_CATALOG, 'main' AS TABLE_SCHEMA, name AS TABLE_NAME,
  CASE WHEN type = 'view' THEN 'VIEW' WHEN name LIKE 'sqlite\_%' ESCAPE '\' THEN 'SYSTEM TABLE'
       ELSE 'TABLE' END AS TABLE_TYPE
FROM sqlite_master WHERE type IN ('table', 'view'))";

const char *const kSqliteColumns = R"(
SELECT '' AS TABLE_CATALOG, 'main' AS TABLE_SCHEMA, m.name AS TABLE_NAME, p.name AS COLUMN_NAME,
  p.cid + 1 AS COLUMN_POSITION, p.type AS DATA_TYPE, NULL AS DATA_LENGTH, NULL AS DATA_PRECISION,
  NULL AS DATA_SCALE, CASE WHEN p."notnull" <> 0 THEN 0 ELSE 1 END AS NULLABLE,
  p.dflt_value AS DEFAULT_VALUE
FROM sqlite_master m JOIN pragma_table_info(m.name) p
WHERE m.type IN ('table', 'view'))";

// The casts turn the domain types of information_schema into plain text. The schema is tested
// first, so a view in pg_catalog is a SYSTEM VIEW; elsewhere whatever is not a VIEW, such as a
// foreign table, is listed as TABLE.
const char *const kPgTables = R"(
SELECT table_catalog::text AS TABLE_CATALOG, table_schema::text AS TABLE_SCHEMA, table_name::text AS TABLE_NAME,
  CASE WHEN table_schema IN ('pg_catalog', 'information_schema')
         THEN CASE WHEN table_type = 'VIEW' THEN 'SYSTEM VIEW' ELSE 'SYSTEM TABLE' END
       WHEN table_type = 'VIEW' THEN 'VIEW' ELSE 'TABLE' END AS TABLE_TYPE
FROM information_schema.tables)";

// is_nullable holds YES or NO and becomes 1 or 0, the form NULLABLE has for each driver. Length,
// precision and scale stay NULL where the type has none.
const char *const kPgColumns = R"(
SELECT table_catalog::text AS TABLE_CATALOG, table_schema::text AS TABLE_SCHEMA, table_name::text AS TABLE_NAME,
  column_name::text AS COLUMN_NAME, ordinal_position::integer AS COLUMN_POSITION, data_type::text AS DATA_TYPE,
  character_maximum_length::integer AS DATA_LENGTH, numeric_precision::integer AS DATA_PRECISION,
  numeric_scale::integer AS DATA_SCALE, CASE WHEN is_nullable = 'YES' THEN 1 ELSE 0 END AS NULLABLE,
  column_default::text AS DEFAULT_VALUE
FROM information_schema.columns)";

// On MySQL a database plays the catalog's part; there are no schemas inside it.
const char *const kMyTables = R"(
SELECT TABLE_SCHEMA AS TABLE_CATALOG, '' AS TABLE_SCHEMA, TABLE_NAME AS TABLE_NAME,
  CASE WHEN TABLE_SCHEMA IN ('information_schema', 'mysql', 'performance_schema', 'sys')
         THEN CASE WHEN TABLE_TYPE LIKE '%VIEW' THEN 'SYSTEM VIEW' ELSE 'SYSTEM TABLE' END
       WHEN TABLE_TYPE LIKE '%VIEW' THEN 'VIEW' ELSE 'TABLE' END AS TABLE_TYPE
FROM information_schema.TABLES)";

// The unsigned numbers of information_schema are cast so that they arrive as signed ones. Catalog
// and schema are filled as in the table query, so a restriction means the same for both kinds.
const char *const kMyColumns = R"(
SELECT TABLE_SCHEMA AS TABLE_CATALOG, '' AS TABLE_SCHEMA, TABLE_NAME AS TABLE_NAME, COLUMN_NAME AS COLUMN_NAME,
  CAST(ORDINAL_POSITION AS SIGNED) AS COLUMN_POSITION, DATA_TYPE AS DATA_TYPE,
  CAST(CHARACTER_MAXIMUM_LENGTH AS SIGNED) AS DATA_LENGTH, CAST(NUMERIC_PRECISION AS SIGNED) AS DATA_PRECISION,
  CAST(NUMERIC_SCALE AS SIGNED) AS DATA_SCALE, CASE WHEN IS_NULLABLE = 'YES' THEN 1 ELSE 0 END AS NULLABLE,
  COLUMN_DEFAULT AS DEFAULT_VALUE
FROM information_schema.COLUMNS)";

// Firebird pads stored names with blanks, hence TRIM, and the casts give even the empty literals a
// definite type and width. A relation with a RDB$VIEW_BLR is a view; a system flag other than 0
// makes it a system object.
const char *const kFbTables = R"(
SELECT CAST('' AS VARCHAR(63)) AS TABLE_CATALOG, CAST('' AS VARCHAR(63)) AS TABLE_SCHEMA,
  CAST(TRIM(RDB$RELATION_NAME) AS VARCHAR(63)) AS TABLE_NAME,
  CAST(CASE WHEN COALESCE(RDB$SYSTEM_FLAG, 0) <> 0
         THEN CASE WHEN RDB$VIEW_BLR IS NULL THEN 'SYSTEM TABLE' ELSE 'SYSTEM VIEW' END
       WHEN RDB$VIEW_BLR IS NULL THEN 'TABLE' ELSE 'VIEW' END AS VARCHAR(12)) AS TABLE_TYPE
FROM RDB$RELATIONS)";

// The type of a column is kept in RDB$FIELDS, reached through RDB$FIELD_SOURCE. NUMERIC and
// DECIMAL are stored as integers with a subtype, so the subtype is tested before the integer's own
// name is used. The scale is stored negative: NUMERIC(10,2) has -2, reported as 2. A NOT NULL flag
// on either the column or its domain makes it not nullable. Positions count from 0, so 1 is added.
const char *const kFbColumns = R"(
SELECT CAST('' AS VARCHAR(63)) AS TABLE_CATALOG, CAST('' AS VARCHAR(63)) AS TABLE_SCHEMA,
  CAST(TRIM(rf.RDB$RELATION_NAME) AS VARCHAR(63)) AS TABLE_NAME,
  CAST(TRIM(rf.RDB$FIELD_NAME) AS VARCHAR(63)) AS COLUMN_NAME,
  CAST(rf.RDB$FIELD_POSITION + 1 AS INTEGER) AS COLUMN_POSITION,
  CAST(CASE f.RDB$FIELD_TYPE
    WHEN 7 THEN CASE f.RDB$FIELD_SUB_TYPE WHEN 1 THEN 'NUMERIC' WHEN 2 THEN 'DECIMAL' ELSE 'SMALLINT' END
    WHEN 8 THEN CASE f.RDB$FIELD_SUB_TYPE WHEN 1 THEN 'NUMERIC' WHEN 2 THEN 'DECIMAL' ELSE 'INTEGER' END
    WHEN 16 THEN CASE f.RDB$FIELD_SUB_TYPE WHEN 1 THEN 'NUMERIC' WHEN 2 THEN 'DECIMAL' ELSE 'BIGINT' END
    WHEN 10 THEN 'FLOAT' WHEN 27 THEN 'DOUBLE PRECISION' WHEN 12 THEN 'DATE' WHEN 13 THEN 'TIME'
    WHEN 35 THEN 'TIMESTAMP' WHEN 14 THEN 'CHAR' WHEN 37 THEN 'VARCHAR' WHEN 23 THEN 'BOOLEAN'
    WHEN 261 THEN 'BLOB' ELSE 'UNKNOWN' END AS VARCHAR(20)) AS DATA_TYPE,
  CAST(f.RDB$CHARACTER_LENGTH AS INTEGER) AS DATA_LENGTH, CAST(f.RDB$FIELD_PRECISION AS INTEGER) AS DATA_PRECISION,
  CAST(-f.RDB$FIELD_SCALE AS INTEGER) AS DATA_SCALE,
  CAST(CASE WHEN COALESCE(rf.RDB$NULL_FLAG, 0) = 1 OR COALESCE(f.RDB$NULL_FLAG, 0) = 1 THEN 0 ELSE 1 END AS INTEGER)
    AS NULLABLE,
  CAST(NULL AS VARCHAR(255)) AS DEFAULT_VALUE
FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE)";

// Null means there is no statement for the driver, which metadata() reports as a usage error.
// QODBC does not get this far, as it is branched off before the call.
const char *catalogSql(const QString &driver, bool columns)
{
    if (driver == QLatin1String("QSQLITE"))
        return columns ? kSqliteColumns : kSqliteTables;
    if (driver == QLatin1String("QPSQL"))
        return columns ? kPgColumns : kPgTables;
    if (driver == QLatin1String("QMYSQL"))
        return columns ? kMyColumns : kMyTables;
    if (driver == QLatin1String("QIBASE"))
        return columns ? kFbColumns : kFbTables;
    return nullptr;
}

// SQLite keeps the declared type text only: "VARCHAR(20)", "NUMERIC(10,2)".
void fillSqliteSizes(QVariantList &row)
{
    static const QRegularExpression sized(QStringLiteral(R"(\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
    const QString type = row.at(5).toString();
    const auto match = sized.match(type);
    if (!match.hasMatch())
        return;
    const QString upper = type.toUpper();
    const bool numeric =
        upper.startsWith(QLatin1String("NUMERIC")) || upper.startsWith(QLatin1String("DECIMAL"));
    // Indexes follow kColumnColumns: 6 is DATA_LENGTH, 7 DATA_PRECISION, 8 DATA_SCALE. VARCHAR(20)
    // sets length 20, NUMERIC(10,2) sets precision 10 and scale 2, and DECIMAL(8) gets scale 0. A
    // type without parentheses has returned above and keeps its NULLs.
    if (numeric) {
        row[7] = match.captured(1).toInt();
        row[8] = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
    } else {
        row[6] = match.captured(1).toInt();
    }
}

// ODBC's SQL data type codes, as the ODBC driver reports them for a column, and their names.
QString odbcTypeName(int code)
{
    // Dates and times occur under two codes each, an older and a newer one, and both give one
    // name: 9 and 91 are DATE. A code not in the table gives UNKNOWN.
    static const struct
    {
        int code;
        const char *name;
    } kTypes[] = {{1, "CHAR"},       {12, "VARCHAR"},       {-1, "LONGVARCHAR"}, {-8, "WCHAR"},
                  {-9, "WVARCHAR"},  {-10, "WLONGVARCHAR"}, {4, "INTEGER"},      {5, "SMALLINT"},
                  {-6, "TINYINT"},   {-5, "BIGINT"},        {2, "NUMERIC"},      {3, "DECIMAL"},
                  {6, "FLOAT"},      {7, "REAL"},           {8, "DOUBLE"},       {9, "DATE"},
                  {10, "TIME"},      {11, "TIMESTAMP"},     {91, "DATE"},        {92, "TIME"},
                  {93, "TIMESTAMP"}, {-7, "BIT"},           {16, "BOOLEAN"},     {-2, "BINARY"},
                  {-3, "VARBINARY"}, {-4, "LONGVARBINARY"}, {-11, "GUID"}};
    for (const auto &type : kTypes) {
        if (type.code == code)
            return QString::fromLatin1(type.name);
    }
    return QStringLiteral("UNKNOWN");
}

// Does in memory what the WHERE clause does for the catalog queries: the restriction's name is
// compared without case, its value exactly. A missing or empty restriction lets each value
// through.
bool matches(const QMap<QString, QString> &restrictions, const QString &name, const QString &value)
{
    for (auto it = restrictions.begin(); it != restrictions.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0 && !it.value().isEmpty())
            return it.value() == value;
    }
    return true;
}

// Servers reached only through ODBC have no catalog statement we know: the driver's own listings
// (its table and column catalog functions, as QtSql offers them) give names without schema or catalog.
MemoryTable odbcMetadata(Connection &connection, bool columns, const QMap<QString, QString> &restrictions)
{
    QSqlDatabase db = connection.database();
    const struct
    {
        QSql::TableType type;
        const char *name;
    } kinds[] = {{QSql::Tables, "TABLE"}, {QSql::Views, "VIEW"}, {QSql::SystemTables, "SYSTEM TABLE"}};
    QList<QPair<QString, QString>> tables; // name, type
    // Restricting by table name here also spares a column listing for each table that is not
    // wanted. TABLE_TYPE is tested for tables only, as it is no restriction of the Columns kind.
    const auto keep = [&](const QString &name, const QString &type) {
        if (matches(restrictions, QStringLiteral("TABLE_NAME"), name) &&
            (columns || matches(restrictions, QStringLiteral("TABLE_TYPE"), type)))
            tables.append(qMakePair(name, type));
    };
    // The direct listing gives name and type together. Where it yields nothing usable, QtSql is
    // asked once per kind, and the kind asked for serves as the type.
    if (const auto listed = odbcTables(db)) {
        for (const auto &[name, type] : *listed)
            keep(name, type);
    } else {
        for (const auto &kind : kinds) {
            for (const QString &name : db.tables(kind.type))
                keep(name, QString::fromLatin1(kind.name));
        }
    }
    std::sort(tables.begin(), tables.end());
    // The listing names no schema and only the connected database: a restriction to another database
    // or to any schema leaves nothing.
    const QString database = connection.settings().database;
    // With a database named shop, TABLE_CATALOG = shop passes and any other catalog does not. Any
    // schema given fails, because it is compared with an empty string.
    const bool unnamedOnly = (matches(restrictions, QStringLiteral("TABLE_CATALOG"), QString()) ||
                              matches(restrictions, QStringLiteral("TABLE_CATALOG"), database)) &&
                             matches(restrictions, QStringLiteral("TABLE_SCHEMA"), QString());
    FieldDefinitions fields;
    for (const QString &name : columns ? kColumnColumns : kTableColumns) {
        FieldDefinition field;
        field.name = name;
        const bool number = name == QLatin1String("COLUMN_POSITION") ||
                            name.startsWith(QLatin1String("DATA_")) || name == QLatin1String("NULLABLE");
        // DATA_TYPE shares the DATA_ prefix with the numeric columns but holds a name, so it is
        // taken back out as text.
        const bool text = !number || name == QLatin1String("DATA_TYPE");
        field.type = text ? FieldType::String : FieldType::Integer;
        field.valueType = text ? QMetaType::QString : QMetaType::Int;
        fields << field;
    }
    MemoryTable result(fields, {});
    // The fields are already set, so a caller gets an empty table with the usual columns.
    if (!unnamedOnly)
        return result;
    QSqlDriver *driver = db.driver();
    for (const auto &[name, type] : std::as_const(tables)) {
        if (!columns) {
            result.appendRow({QString(), QString(), name, type});
            continue;
        }
        std::optional<QList<OdbcColumn>> listed = odbcColumns(db, name);
        if (!listed) {
            // Written as an escaped identifier, the name reaches the listing as it is, not case-folded.
            const QSqlRecord record = db.record(driver->escapeIdentifier(name, QSqlDriver::TableName));
            // Brings the QtSql record into the same form as the direct listing, so the loop below
            // serves both. Qt's -1 for an unknown length becomes 0, which then turns into a NULL
            // length.
            listed.emplace();
            for (int i = 0; i < record.count(); ++i) {
                const QSqlField field = record.field(i);
                listed->append({field.name(), field.typeID(), std::max(field.length(), 0),
                                std::max(field.precision(), 0), field.requiredStatus() != QSqlField::Required,
                                field.defaultValue().isNull() ? QString() : field.defaultValue().toString()});
            }
        }
        // The position comes from the full listing, so it survives the COLUMN_NAME filter: the
        // third column is reported as 3 even when it is the only row.
        for (int i = 0; i < listed->size(); ++i) {
            const OdbcColumn &column = listed->at(i);
            if (!matches(restrictions, QStringLiteral("COLUMN_NAME"), column.name))
                continue;
            const QString typeName = odbcTypeName(column.dataType);
            // One size serves two columns. DECIMAL with size 10 and 2 digits gives precision 10,
            // scale 2 and a NULL length; VARCHAR with size 20 gives length 20 and NULL for the
            // other two.
            const bool exact = typeName == QLatin1String("NUMERIC") || typeName == QLatin1String("DECIMAL");
            const QVariant length = column.size > 0 ? QVariant(column.size) : QVariant();
            result.appendRow({QString(), QString(), name, column.name, i + 1, typeName,
                              exact ? QVariant() : length, exact ? length : QVariant(),
                              exact ? QVariant(column.decimalDigits) : QVariant(), column.nullable ? 1 : 0,
                              column.defaultValue.isEmpty() ? QVariant() : QVariant(column.defaultValue)});
        }
    }
    return result;
}

} // namespace

// Kind and restriction names are accepted in any case, and an unknown one throws DacError(Usage).
// Restrictions are combined with AND and compared for equality; one with an empty value is
// ignored, though its name is still checked.
MemoryTable metadata(Connection &connection, const QString &kind, const QMap<QString, QString> &restrictions)
{
    const bool columns = kind.compare(QLatin1String("Columns"), Qt::CaseInsensitive) == 0;
    if (!columns && kind.compare(QLatin1String("Tables"), Qt::CaseInsensitive) != 0)
        throw DacError(DacError::Kind::Usage, QStringLiteral("unknown metadata kind %1").arg(kind));
    const QStringList &allowed = columns ? kColumnRestrictions : kTableRestrictions;
    QStringList conditions;
    QList<QPair<QString, QString>> values;
    for (auto it = restrictions.begin(); it != restrictions.end(); ++it) {
        const QString name = it.key().toUpper();
        if (!allowed.contains(name))
            throw DacError(DacError::Kind::Usage,
                           QStringLiteral("unknown restriction %1 for metadata kind %2").arg(it.key(), kind));
        if (it.value().isEmpty())
            continue;
        // arg() fills both places, giving TABLE_NAME = :TABLE_NAME. Only names from the allowed
        // list reach the SQL text; the values are passed as parameters.
        conditions << QStringLiteral("%1 = :%1").arg(name);
        values << qMakePair(name, it.value());
    }

    // A wrong kind or restriction has thrown by now, without a connection being attempted.
    connection.connect();
    const QString driver = connection.driverName();
    // MySQL's catalog reads the same on any connection of the user: a result still coming in on this one
    // need not be read out of the way first.
    if (driver == QLatin1String("QMYSQL") && connection.lineHeld()) {
        // Without a second connection the listing goes on over this one.
        if (Connection *beside = connection.besideConnection())
            return metadata(*beside, kind, restrictions);
    }
    if (driver == QLatin1String("QODBC"))
        return odbcMetadata(connection, columns, restrictions);
    const char *inner = catalogSql(driver, columns);
    if (!inner)
        throw DacError(DacError::Kind::Usage, QStringLiteral("catalog listings are not available for %1")
                                                  .arg(connection.settings().providerName));
    // The catalog query becomes a derived table because a WHERE clause cannot refer to aliases of
    // its own SELECT.
    QString sql = QStringLiteral("SELECT * FROM (%1\n) catalog_rows").arg(QString::fromUtf8(inner));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
    // The numbers are column places: catalog, schema, table, and for columns the position, so they
    // come in table order and not by name.
    sql += columns ? QStringLiteral(" ORDER BY 1, 2, 3, 5") : QStringLiteral(" ORDER BY 1, 2, 3");

    Query query(connection);
    query.setSql(sql);
    for (const auto &[name, value] : values)
        query.setParam(name, value);
    query.open();
    // Reads the result to its end, so nothing below depends on the query any more.
    MemoryTable raw = MemoryTable::copyFrom(query);

    // The servers fold alias case differently; give every kind the same column names.
    const QStringList &names = columns ? kColumnColumns : kTableColumns;
    FieldDefinitions fields = raw.fieldDefinitions();
    for (int i = 0; i < fields.size() && i < names.size(); ++i)
        fields[i].name = names.at(i);
    MemoryTable result(fields, {});
    const bool trim = driver == QLatin1String("QIBASE");
    // Each row is taken as a copy, because raw hands out its rows read-only and the values may be
    // changed here.
    for (QVariantList row : raw.rows()) {
        if (trim) {
            for (QVariant &value : row) {
                if (value.typeId() == QMetaType::QString)
                    value = value.toString().trimmed();
            }
        }
        if (columns && driver == QLatin1String("QSQLITE"))
            fillSqliteSizes(row);
        // The width check in appendRow() holds, since the fields were taken from the same result
        // and only renamed.
        result.appendRow(std::move(row));
    }
    return result;
}

} // namespace dac
