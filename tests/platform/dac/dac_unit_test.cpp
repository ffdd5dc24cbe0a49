// Parts of the data-access layer that need no server: parameter parsing, provider names, settings text,
// the item model and the dump format (on an SQLite file).
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/Dump.h"
#include "platform/dac/MemoryTableModel.h"
#include "platform/dac/Query.h"
#include "platform/dac/SqlParameters.h"

#include <QDebug>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One parse and what it must give. The occurrences are the marker names in the order they appear,
// one for each "?" that replaced a marker, with repeats and letter case kept and the quotes of a
// quoted name dropped.
struct ParamCase
{
    const char *sql;
    // Goes to parse() as its second argument. When true, a backslash escapes a quote inside a
    // plain '...' literal and # starts a comment; when false, the cases expect backslash escapes
    // only in an E'...' literal.
    bool mysql;
    const char *positional;
    QStringList occurrences;
};

TEST(DacSqlParameters, MarkersOutsideLiteralsAndCommentsOnly)
{
    // The backslashes are doubled for C++. The MySQL case reads '\' :x' as SQL: the escaped quote
    // does not end the literal, so :x is still text and only :y becomes "?". Text that must stay
    // as it is includes a::int, b := 1, the numeric :1 and everything after an unclosed quote.
    const ParamCase cases[] = {
        {"SELECT * FROM t WHERE a = :A AND b = :b",
         false,
         "SELECT * FROM t WHERE a = ? AND b = ?",
         {"A", "b"}},
        {"SELECT ':x', \":y\", `:z`, [:w] FROM t WHERE c = :c",
         false,
         "SELECT ':x', \":y\", `:z`, [:w] FROM t WHERE c = ?",
         {"c"}},
        {"SELECT 'it''s :no' , :yes", false, "SELECT 'it''s :no' , ?", {"yes"}},
        {"SELECT a::int, b := 1 FROM t -- :c\nWHERE d = :d /* :e */",
         false,
         "SELECT a::int, b := 1 FROM t -- :c\nWHERE d = ? /* :e */",
         {"d"}},
        {"SELECT $$ :in_dollar $$, $tag$ :x $tag$, :out",
         false,
         "SELECT $$ :in_dollar $$, $tag$ :x $tag$, ?",
         {"out"}},
        {"SELECT E'\\' :x', :y", false, "SELECT E'\\' :x', ?", {"y"}},
        {"SELECT '\\' :x', :y", true, "SELECT '\\' :x', ?", {"y"}},
        {"SELECT 1 # :x\n, :y", true, "SELECT 1 # :x\n, ?", {"y"}},
        {"SELECT :\"Quoted Name\", :name_2$x, :1", false, "SELECT ?, ?, :1", {"Quoted Name", "name_2$x"}},
        {"SELECT :Kunde, :kunde, :KUNDE", false, "SELECT ?, ?, ?", {"Kunde", "kunde", "KUNDE"}},
        {"SELECT 'unterminated :x", false, "SELECT 'unterminated :x", {}},
        {"SELECT :größe", false, "SELECT ?", {"größe"}},
    };
    for (const ParamCase &c : cases) {
        SCOPED_TRACE(c.sql);
        const dac::SqlParameters p = dac::SqlParameters::parse(QString::fromUtf8(c.sql), c.mysql);
        EXPECT_EQ(p.positionalSql, QString::fromUtf8(c.positional));
        EXPECT_EQ(p.occurrences, c.occurrences);
    }
    // Unlike occurrences, names holds each parameter once, ignoring letter case and keeping the
    // first spelling: three markers here give two names, Kunde and Ort.
    EXPECT_EQ(dac::SqlParameters::parse(QStringLiteral("SELECT :Kunde, :kunde, :Ort")).names,
              (QStringList{"Kunde", "Ort"}));
    // PostgreSQL's own markers number the occurrences.
    EXPECT_EQ(
        dac::SqlParameters::parse(QStringLiteral("SELECT ':a', :A, $$:b$$, :\"B c\", :a::int")).numberedSql,
        QStringLiteral("SELECT ':a', $1, $$:b$$, $2, $3::int"));
}

// A semicolon counts as a separator only if something other than blanks and comments follows it,
// and only outside literals, quoted names, dollar quotes and comments. A lone marker is enough to
// count: "SELECT 1; :x" is several statements, while "SELECT 1; # fim" is one because the MySQL
// flag makes the rest a comment.
TEST(DacSqlParameters, SeveralStatementsAreToldFromOneWithATrailingSemicolon)
{
    const struct
    {
        const char *sql;
        bool mysql;
        bool several;
    } cases[] = {
        {"SELECT 1", false, false},
        {"SELECT 1;", false, false},
        {"SELECT 1 ;  \n -- fim\n /* nada */ ", false, false},
        {"SELECT ';' AS a, $$;$$, \";\" FROM t -- ; x", false, false},
        {"SELECT 1; SELECT 2", false, true},
        {"SELECT 1;DELETE FROM t", false, true},
        {"SELECT 1; # fim", true, false},
        {"SELECT 1; :x", false, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dac::SqlParameters::parse(QString::fromUtf8(c.sql), c.mysql).severalStatements, c.several)
            << c.sql;
}

// The index is a position in serverKindNames(), so reordering that list or inserting into it
// changes which provider a number means. The lookups by number and by name must agree for every
// entry.
TEST(DacProviderNames, ServerKindsGiveTheirProviders)
{
    const struct
    {
        int index;
        // Also the key of the lookup by name, which is exact, so any change of spelling or case
        // has to be made in the list and here together.
        const char *kind;
        // Empty where the kind is listed but has no provider, as for MongoDB.
        const char *provider;
    } cases[] = {
        {0, "DB2", "DB2"},
        {1, "DBF", "DBF"},
        {2, "Firebird", "InterBase"},
        {3, "InterBase", "InterBase"},
        {4, "Microsoft Access", "Access"},
        {5, "Microsoft SQL Server", "SQL Server"},
        {6, "MongoDB", ""},
        {7, "MariaDB", "MySQL"},
        {8, "MySQL", "MySQL"},
        {9, "NexusDB", "NexusDB"},
        {10, "OBDC provider", "ODBC"},
        {11, "Oracle", "Oracle"},
        {12, "PostgreSQL", "PostgreSQL"},
        {13, "SAP Sybase Adaptive Server Enterprise", "ASE"},
        {14, "SAP Sybase Advantage Database Server", "Advantage"},
        {15, "SQLite", "SQLite"},
    };
    // An assertion that ends the test, because at() below must not be called with an index beyond
    // a shorter list.
    ASSERT_EQ(dac::serverKindNames().size(), 16);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(dac::serverKindNames().at(c.index), QString::fromUtf8(c.kind));
        EXPECT_EQ(dac::providerNameForServerKind(c.index), QString::fromUtf8(c.provider));
        EXPECT_EQ(dac::providerNameForServerKind(QString::fromUtf8(c.kind)), QString::fromUtf8(c.provider));
    }
    // The valid indexes are 0 to 15; the neighbours on both sides give an empty name instead of
    // failing.
    EXPECT_EQ(dac::providerNameForServerKind(-1), QString());
    EXPECT_EQ(dac::providerNameForServerKind(16), QString());
    EXPECT_EQ(dac::providerNameForServerKind(QStringLiteral("firebird")),
              QString()); // list entries are exact
}

TEST(DacProviderNames, QtDrivers)
{
    const struct
    {
        const char *provider;
        const char *driver; // empty: none on Linux
    } cases[] = {
        {"SQLite", "QSQLITE"}, {"PostgreSQL", "QPSQL"},
        {"MySQL", "QMYSQL"},   {"InterBase", "QIBASE"},
        {"ODBC", "QODBC"},     {"SQL Server", "QODBC"},
        {"ASE", "QODBC"},      {"Access", "QODBC"},
        {"Oracle", ""},        {"DB2", ""},
        {"Advantage", ""},     {"DBF", ""},
        {"NexusDB", ""},       {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.provider);
        const auto driver = dac::qtDriverForProvider(QString::fromUtf8(c.provider));
        // A provider without a driver comes back as an empty optional, which value_or turns into
        // the empty text used in the table.
        EXPECT_EQ(driver.value_or(QString()), QString::fromUtf8(c.driver));
    }
}

// The message names the server kind when there is one and the provider otherwise: Advantage with
// its long kind name reports the long name, Oracle with no kind reports Oracle. With both empty
// the text differs, but the error kind is still NoDriver.
TEST(DacConnection, KindsWithoutDriverFailWithAClearMessage)
{
    const struct
    {
        const char *provider;
        const char *kind;
        const char *message;
    } cases[] = {
        {"Oracle", "", "no driver for Oracle on this system"},
        {"DB2", "DB2", "no driver for DB2 on this system"},
        {"Advantage", "SAP Sybase Advantage Database Server",
         "no driver for SAP Sybase Advantage Database Server on this system"},
        {"DBF", "", "no driver for DBF on this system"},
        {"NexusDB", "NexusDB", "no driver for NexusDB on this system"},
        {"", "MongoDB", "no driver for MongoDB on this system"},
        {"", "", "no data-access provider is set for this connection"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        dac::ConnectionSettings settings;
        settings.providerName = QString::fromUtf8(c.provider);
        settings.serverKind = QString::fromUtf8(c.kind);
        // The message is compared as a whole below, so a password showing up in it would fail the
        // test.
        settings.password = QStringLiteral("secret");
        dac::Connection connection(settings);
        try {
            connection.connect();
            // Reached only if connect() returns normally; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "connected";
        } catch (const dac::DacError &e) {
            EXPECT_EQ(e.kind(), dac::DacError::Kind::NoDriver);
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_FALSE(connection.isConnected());
    }
}

TEST(DacConnectionSettings, TextFormsLeaveThePasswordOut)
{
    dac::ConnectionSettings s;
    s.providerName = QStringLiteral("PostgreSQL");
    s.server = QStringLiteral("db.example");
    s.port = 5433;
    s.user = QStringLiteral("ana");
    s.password = QStringLiteral("pa55-Secret");
    s.database = QStringLiteral("sales");
    EXPECT_EQ(s.toString(), QStringLiteral("PostgreSQL ana@db.example:5433/sales"));
    QString debugText;
    QDebug(&debugText) << s;
    EXPECT_TRUE(debugText.contains(QLatin1String("ana@db.example")));
    EXPECT_FALSE(debugText.contains(QLatin1String("pa55-Secret")));
    dac::ConnectionSettings copy = s;
    EXPECT_EQ(copy, s);
}

TEST(DacMemoryTableModel, ShowsFieldsRowsAndNulls)
{
    dac::FieldDefinition id;
    id.name = QStringLiteral("ID");
    dac::FieldDefinition name;
    name.name = QStringLiteral("NAME");
    // The second row's name is a null that still has the type QString, which is not the same as an
    // empty text.
    dac::MemoryTable table({id, name},
                           {{1, QStringLiteral("a")}, {2, QVariant(QMetaType::fromType<QString>())}});
    // One value for two fields is refused, and the row count of 2 checked below shows that nothing
    // was added.
    EXPECT_THROW(table.appendRow({3}), dac::DacError);
    dac::MemoryTableModel model(table);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("a"));
    // A null shows as empty text, so only IsNullRole tells the two apart.
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString());
    EXPECT_TRUE(model.data(model.index(1, 1), dac::MemoryTableModel::IsNullRole).toBool());
    EXPECT_FALSE(model.data(model.index(1, 0), dac::MemoryTableModel::IsNullRole).toBool());
    EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
}

// A view rounds a floating-point number to six digits ("1.49997e+06"); the grids show them whole.
TEST(DacCellData, NumbersShowEveryDigitAndNullsShowEmpty)
{
    const struct
    {
        // The type held matters: 6673.81f widened to double is 6673.81005859375, so a float must
        // be formatted as a float to show 6673.81.
        QVariant value;
        const char *shown;
    } cases[] = {
        {QVariant(1499968.75), "1499968.75"},
        // The shortest text that reads back as the same number, of a double and of a float alike.
        {QVariant(6673.81), "6673.81"},
        {QVariant(0.1 + 0.2), "0.30000000000000004"},
        {QVariant(6673.81f), "6673.81"},
        {QVariant(0.1f), "0.1"},
        {QVariant(-3.4e20f), "-3.4e+20"},
        {QVariant(0.1), "0.1"},
        {QVariant(-2.5e20), "-2.5e+20"},
        {QVariant(1199976), "1199976"},
        {QVariant(QStringLiteral("Cliente")), "Cliente"},
        {QVariant(QMetaType::fromType<double>()), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dac::cellData(c.value, Qt::DisplayRole).toString(), QString::fromUtf8(c.shown)) << c.shown;
    EXPECT_TRUE(
        dac::cellData(QVariant(QMetaType::fromType<double>()), dac::MemoryTableModel::IsNullRole).toBool());
    // An editor gets the number itself, not the text made for display.
    EXPECT_EQ(dac::cellData(QVariant(1499968.75), Qt::EditRole), QVariant(1499968.75));
}

// Each test gets its own connection and folder, with three rows chosen for the hard cases: text
// with both kinds of quote and a comma, empty text, and nulls in the text, number and blob
// columns.
class DacDump : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection =
            std::make_unique<dac::Connection>(lumora::test::serverSettings(lumora::test::TestServer::SQLite));
        // The table has to come first, and CREATE TABLE fails if t already exists, so the database
        // must start without it.
        for (const char *sql :
             {"CREATE TABLE t (id INTEGER, name TEXT, amount REAL, data BLOB)",
              "INSERT INTO t VALUES (1, 'O''Brien, \"Jr\"', 2.5, x'00ff')",
              "INSERT INTO t VALUES (2, '', NULL, NULL)", "INSERT INTO t VALUES (3, NULL, -1, NULL)"}) {
            dac::Query q(*connection);
            q.setSql(QString::fromUtf8(sql));
            q.execute();
        }
    }

    // Writes the whole table to path and returns the file's content for an exact comparison. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    QString dump(dac::DumpFormat format, const QString &path)
    {
        dac::Query q(*connection);
        // The order is fixed because the expected texts list the rows by id.
        q.setSql(QStringLiteral("SELECT id, name, amount, data FROM t ORDER BY id"));
        q.open();
        // The result is the number of rows written; the CSV header is not counted.
        EXPECT_EQ(dac::dumpToFile(q, path, format, QStringLiteral("copy_t")), 3);
        QFile file(path);
        // Opened without the Text flag, so the "\r\n" line ends of the CSV reach the comparison
        // unchanged.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    std::unique_ptr<dac::Connection> connection;
    QTemporaryDir dir;
};

// The target name copy_t comes from the argument of dumpToFile, not from the queried table. The
// quote in O'Brien is doubled again, and the blob is written as a hex literal.
TEST_F(DacDump, SqlInsertsQuoteTextAndKeepNulls)
{
    EXPECT_EQ(
        dump(dac::DumpFormat::SqlInserts, dir.filePath("t.sql")),
        QStringLiteral(
            "INSERT INTO copy_t (id, name, amount, data) VALUES (1, 'O''Brien, \"Jr\"', 2.5, X'00ff');\n"
            "INSERT INTO copy_t (id, name, amount, data) VALUES (2, '', NULL, NULL);\n"
            "INSERT INTO copy_t (id, name, amount, data) VALUES (3, NULL, -1, NULL);\n"));
}

// An empty text is written as "" and a null as nothing, so row 2 becomes 2,"",, with its two nulls
// at the end. Text holding a comma or double quotes is quoted with the inner quotes doubled, and
// the blob is bare hex.
TEST_F(DacDump, CsvTellsEmptyTextFromNull)
{
    EXPECT_EQ(dump(dac::DumpFormat::Csv, dir.filePath("t.csv")),
              QStringLiteral("id,name,amount,data\r\n"
                             "1,\"O'Brien, \"\"Jr\"\"\",2.5,00ff\r\n"
                             "2,\"\",,\r\n"
                             "3,,-1,\r\n"));
}

TEST_F(DacDump, UnwritablePathFailsAndKeepsNothingHalfWritten)
{
    dac::Query q(*connection);
    q.setSql(QStringLiteral("SELECT id FROM t"));
    q.open();
    // The folder does not exist, so the file cannot be created.
    EXPECT_THROW(dac::dumpToFile(q, dir.filePath("missing-folder/t.csv"), dac::DumpFormat::Csv),
                 dac::DacError);
    // This path is writable; the failure comes from the empty table name, without which no INSERT
    // can be written. The check after it shows that no file is left behind.
    EXPECT_THROW(dac::dumpToFile(q, dir.filePath("t.sql"), dac::DumpFormat::SqlInserts, QString()),
                 dac::DacError);
    EXPECT_FALSE(QFile::exists(dir.filePath("t.sql")));
}

} // namespace
