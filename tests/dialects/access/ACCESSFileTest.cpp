// The MS Access provider on a real Access file, read through the MDBTools ODBC driver (read-only): the
// connection by server kind, the date probe, objects and fields from the driver's listings, and a
// corpus of statements whose rows are the same before and after being parsed and written back. The
// file is written by the Jet 4 fixture, so no sample database is needed.
//
// What MDBTools cannot do is tested by replay in the loader tests: its ODBC driver runs no statement
// through QtSql (it lacks the statement-attribute call that QtSql makes before each one), so the
// probe's statement fails; and its SQL engine, which the corpus runs through its mdb-sql tool, knows
// only a small part of Jet SQL (no SELECT without FROM, no ORDER BY, IN, BETWEEN or date literals).
#include "CorpusFile.h"
#include "dialects/access/vqACCESSSynProvider.h"
#include "fixtures/jet_file.h"
#include "fixtures/same_rows.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <QDateTime>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumora::test::JetColumn;
using lumora::test::JetTable;
using lumora::test::JetType;

namespace {

// One file for the whole program: two tables (one whose name needs brackets, a keyword among its
// column names) and a saved query, which the driver lists as a view.
const QString &AccessFilePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("test.mdb"));
        JetTable customers{QStringLiteral("Customers"),
                           {{QStringLiteral("CustomerID"), JetType::Long},
                            {QStringLiteral("CompanyName"), JetType::Text, 40},
                            {QStringLiteral("Balance"), JetType::Double},
                            {QStringLiteral("Since"), JetType::DateTime},
                            {QStringLiteral("Rank"), JetType::Integer}},
                           {}};
        customers.rows = {
            {1, QStringLiteral("Alfreds Futterkiste"), 12.5, QDateTime(QDate(2001, 1, 1), QTime(10, 30, 15)),
             3},
            {2, QVariant(), QVariant(), QVariant(), QVariant()},
            {3, QStringLiteral("Größe & Co"), -1.0, QDateTime(QDate(1999, 12, 31), QTime(0, 0)), 7},
            {4, QStringLiteral("Around the Horn"), 0.0, QDateTime(QDate(2010, 6, 30), QTime(8, 0)), 3}};
        JetTable details{
            QStringLiteral("Order Details"),
            {{QStringLiteral("OrderID"), JetType::Long},
             {QStringLiteral("CustomerID"), JetType::Long},
             {QStringLiteral("Note"), JetType::Text, 20}},
            {{10, 1, QStringLiteral("first")}, {11, 3, QStringLiteral("x")}, {12, 3, QVariant()}}};
        const QString error =
            lumora::test::writeJet4File(file, {customers, details}, {QStringLiteral("Active Customers")});
        return error.isEmpty() ? file : QString();
    }();
    return path;
}

dac::ConnectionSettings AccessSettings(const QString &path)
{
    dac::ConnectionSettings settings;
    settings.providerName = dac::providerNameForServerKind(QStringLiteral("Microsoft Access"));
    settings.database = path;
    return settings;
}

// The rows of a statement as MDBTools' own SQL tool gives them, one line per row. Throws with the
// tool's message when it refuses the text (it still exits with 0 then).
QStringList MdbSqlRows(const QString &tool, const QString &sql)
{
    QProcess process;
    process.start(tool, {QStringLiteral("-H"), QStringLiteral("-F"), QStringLiteral("-P"),
                         QStringLiteral("-d"), QStringLiteral("|"), AccessFilePath()});
    process.write((sql + QStringLiteral("\ngo\n")).toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        throw std::runtime_error("mdb-sql did not finish");
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (process.exitCode() != 0 || errors.contains(QLatin1String("Got no result")))
        throw std::runtime_error(errors.simplified().toStdString());
    QStringList rows = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return rows;
}

class AccessFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(AccessFilePath().isEmpty()) << "the test file could not be written";
        ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            << "Qt's ODBC driver is missing";
        Connection = std::make_unique<dac::Connection>(AccessSettings(AccessFilePath()));
        try {
            Connection->connect();
        } catch (const std::exception &e) {
            // The driver manager answers itself when the MDBTools driver is not registered.
            const QString why = QString::fromUtf8(e.what());
            if (!why.contains(QLatin1String("Driver Manager")) || lumora::test::serversRequired())
                FAIL() << "the Access file does not open through MDBTools: " << e.what();
            GTEST_SKIP()
                << "the MDBTools ODBC driver is not installed (scripts/install-deps.sh test installs "
                   "odbc-mdbtools): "
                << e.what();
        }
        Metadata.SetConnection(Connection.get());
        Context.SetMetadataProvider(&Metadata);
        Context.SetSyntaxProvider(&Provider);
        Container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        Context.SetMetadataContainer(Container.get());
    }
    void TearDown() override
    {
        Context.SetMetadataContainer(nullptr);
        Context.SetSyntaxProvider(nullptr);
        Context.SetMetadataProvider(nullptr);
        Metadata.SetConnection(nullptr);
    }

    TvqMetadataObject *Find(const QString &name)
    {
        for (int i = 0; i < Container->Count(); ++i) {
            if (Container->GetItem(i)->Name()->Text() == name)
                return Container->GetItem(i);
        }
        return nullptr;
    }

    static QString Described(TvqMetadataObject *object)
    {
        QStringList described;
        for (int i = 0; i < object->Fields()->Count(); ++i) {
            const TvqMetadataField *f = object->Fields()->GetField(i);
            described << QStringLiteral("%1 %2 %3")
                             .arg(f->NameStrNotQuoted())
                             .arg(int(f->FieldType()))
                             .arg(f->Size());
        }
        return described.join(u", ");
    }

    std::unique_ptr<dac::Connection> Connection;
    TvqUniDACMetadataProvider Metadata;
    TvqMSAccessSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    std::unique_ptr<TvqMetadataContainer> Container;
};

} // namespace

TEST_F(AccessFile, TheServerKindReachesTheAccessDescriptor)
{
    EXPECT_EQ(Metadata.ServerDescriptor().ServerType(), ustMSAccess);

    // A missing file is refused with the driver's reason, not opened empty.
    dac::Connection missing(AccessSettings(AccessFilePath() + QStringLiteral(".missing")));
    try {
        missing.connect();
        ADD_FAILURE() << "a missing Access file opened";
    } catch (const dac::DacError &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QLatin1String(".missing")), -1) << e.what();
    }
}

// MDBTools runs no SELECT without FROM, so the date probe's statement fails there: the probe answers
// "not this server" and raises nothing. Its other answers are tested by replay.
TEST_F(AccessFile, TheDateProbeFailsQuietlyThroughMDBTools)
{
    EXPECT_EQ(Provider.IsSupportConnectedServer(&Metadata, Connection.get()), 0);
    EXPECT_TRUE(Connection->isConnected());
}

TEST_F(AccessFile, ObjectsAndFieldsComeFromTheDriversListings)
{
    Provider.LoadMetadataObjects(&Context, Connection.get(), Container.get(), nullptr, nullptr);
    TvqMetadataObject *customers = Find(QStringLiteral("Customers"));
    TvqMetadataObject *details = Find(QStringLiteral("Order Details"));
    TvqMetadataObject *query = Find(QStringLiteral("Active Customers"));
    TvqMetadataObject *catalog = Find(QStringLiteral("MSysObjects"));
    ASSERT_NE(customers, nullptr);
    ASSERT_NE(details, nullptr);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(customers->ClassName(), "TvqMetadataTable");
    EXPECT_EQ(details->ClassName(), "TvqMetadataTable");
    EXPECT_EQ(query->ClassName(), "TvqMetadataView");
    EXPECT_FALSE(customers->System());
    if (catalog != nullptr) {
        EXPECT_TRUE(catalog->System());
    }

    // MDBTools gives no column sizes and calls every column NOT NULL.
    Provider.LoadTableFields(&Context, Connection.get(), static_cast<TvqMetadataTable *>(customers));
    ASSERT_TRUE(customers->Fields()->Loaded());
    EXPECT_EQ(Described(customers).toStdString(),
              QStringLiteral("CustomerID %1 0, CompanyName %2 0, Balance %3 0, Since %4 0, Rank %1 0")
                  .arg(int(ftInteger))
                  .arg(int(ftWideString))
                  .arg(int(ftFloat))
                  .arg(int(ftDateTime))
                  .toStdString());
    // A name with a space reaches the driver as a bound restriction, not as SQL text.
    Provider.LoadTableFields(&Context, Connection.get(), static_cast<TvqMetadataTable *>(details));
    EXPECT_EQ(details->Fields()->Count(), 3);
    EXPECT_EQ(details->Fields()->GetField(2)->NameStrNotQuoted(), "Note");
}

TEST_F(AccessFile, RowsAreTheSameAfterTheRoundTrip)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("mdb-sql"));
    if (tool.isEmpty()) {
        if (lumora::test::serversRequired())
            FAIL() << "mdb-sql is missing (scripts/install-deps.sh test installs mdbtools)";
        GTEST_SKIP() << "mdb-sql is missing (scripts/install-deps.sh test installs mdbtools)";
    }
    const auto rows = [&tool](const QString &sql) { return MdbSqlRows(tool, sql); };
    int run = 0;
    for (const CorpusEntry &e : ReadCorpus(QStringLiteral("access_rows.txt"))) {
        const QString sql = e.Value(QStringLiteral("select"));
        if (lumora::test::expectSameRowsAfterRoundTrip(Context, rows, sql, e.Where.toStdString()))
            ++run;
    }
    EXPECT_GE(run, 10);
}
