// The universal and the automatic provider on a real connection. Built once per server
// (LUMORA_GENERIC_SERVER names it), so that each program carries its server's label.
#include "dialects/generic/vqAutoSyntaxProvider.h"
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "fixtures/test_servers.h"
#include "platform/dac/Connection.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using lumora::test::TestServer;

namespace {

constexpr TestServer kServer = TestServer::LUMORA_GENERIC_SERVER;

struct Session
{
    dac::Connection Connection{lumora::test::serverSettings(kServer)};
    TvqUniDACMetadataProvider Metadata;
    TvqBaseSQLContext Context;
    Session()
    {
        Connection.connect();
        Metadata.SetConnection(&Connection);
        Context.SetMetadataProvider(&Metadata);
    }
    ~Session()
    {
        Context.SetSyntaxProvider(nullptr);
        Metadata.SetConnection(nullptr);
    }
};

// A dialect whose probe runs SQL: Statement fails or succeeds on the server, and the answer is Exact
// when it succeeded.
class SqlProbeProvider : public TvqUniversalSyntaxProvider
{
public:
    SqlProbeProvider(QString Name, QString Statement)
        : FName(std::move(Name)), FStatement(std::move(Statement))
    {
    }
    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *) override
    {
        try {
            MetadataProvider->ExecSQLDatasetOnConnection(FStatement, TvqParams());
            return 2;
        } catch (const std::exception &) {
            return 0;
        }
    }
    QString GetDescription() const override { return FName; }

private:
    QString FName;
    QString FStatement;
};

// Watches the steps of its own lifetime, which run on the test's thread (the connection's): steps that
// have not ended after the limit are stuck for good, and the program ends there, as nothing could
// be freed while a stuck step still uses it.
class DeadlockWatch
{
public:
    explicit DeadlockWatch(const char *What) : FWhat(What), FWatcher([this] { Watch(); }) {}
    ~DeadlockWatch()
    {
        {
            std::lock_guard<std::mutex> guard(FLock);
            FDone = true;
        }
        FWake.notify_all();
        FWatcher.join();
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> guard(FLock);
        if (!FWake.wait_for(guard, std::chrono::seconds(30), [this] { return FDone; })) {
            std::fprintf(stderr, "%s: still blocked after 30 s (deadlock)\n", FWhat);
            std::_Exit(1);
        }
    }
    const char *FWhat;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FDone = false;
    std::thread FWatcher;
};

} // namespace

TEST(ServerProviders, AutomaticProviderEndsInUniversalWithoutVendorDialects)
{
    LUMORA_REQUIRE_SERVER(kServer);
    RegisterGenericSyntaxProviders();
    Session s;
    TvqAutoSyntaxProvider automatic;
    s.Context.SetSyntaxProvider(&automatic);
    automatic.SetMetadataProvider(&s.Metadata);
    EXPECT_EQ(automatic.GetDescription().toStdString(), "Universal Syntax");
    EXPECT_TRUE(automatic.IsInnerProviderResolved());
    EXPECT_TRUE(automatic.IsFallback());
    EXPECT_EQ(automatic.GetQuoteBegin().toStdString(), "\"");
    std::unique_ptr<TSQLSelectStatement> statement =
        s.Context.ParseSelectStatement(QStringLiteral("SELECT a.x, \"b c\" FROM t a WHERE a.x > 1"));
    ASSERT_TRUE(statement);
    EXPECT_EQ(statement->GetSQL(s.Context.DefaultSQLBuilder()).toStdString(),
              "Select a.x, \"b c\" From t a Where a.x > 1");
}

TEST(ServerProviders, UniversalProviderDetectsTheServerKind)
{
    LUMORA_REQUIRE_SERVER(kServer);
    Session s;
    TvqUniversalSyntaxProvider universal;
    s.Context.SetSyntaxProvider(&universal);
    EXPECT_EQ(universal.CurrentServer(), ustMSSQL);
    QStringList databases;
    universal.GetDatabasesList(&s.Context, nullptr, databases);
    EXPECT_EQ(universal.CurrentServer(), kServer == TestServer::SQLite ? ustSQLite : ustPostgreSQL);
    EXPECT_EQ(universal.GetQuoteBegin().toStdString(), "\"");
    // Without detection the preferred server decides at once, whatever is connected.
    universal.SetAutoDetectServer(false);
    EXPECT_EQ(universal.CurrentServer(), ustMSSQL);
    universal.SetPreferredServer(ustMySQL);
    EXPECT_EQ(universal.GetQuoteBegin().toStdString(), "`");
}

TEST(ServerProviders, AFailingProbeInsideATransactionSparesTheProbesAfterIt)
{
    LUMORA_REQUIRE_SERVER(kServer);
    Session s;
    s.Connection.beginTransaction();
    TvqSyntaxProvidersList providers;
    providers.Register({QStringLiteral("TvqForeignSyntaxProvider"), [] {
                            return std::unique_ptr<TvqBaseSyntaxProvider>(
                                new SqlProbeProvider("Foreign", "select * from lumora_no_such_catalog_view"));
                        }});
    providers.Register(
        {QStringLiteral("TvqRightSyntaxProvider"),
         [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new SqlProbeProvider("Right", "select 1")); }});
    TvqAutoSyntaxProvider automatic;
    automatic.SetProvidersList(&providers);
    s.Context.SetSyntaxProvider(&automatic);
    automatic.SetMetadataProvider(&s.Metadata);
    EXPECT_EQ(automatic.GetDescription().toStdString(), "Right");
    // The session's own work goes on in the same transaction.
    EXPECT_NO_THROW(s.Metadata.ExecSQLDatasetOnConnection(QStringLiteral("select 1"), TvqParams()));
    s.Connection.rollback();
}

TEST(ServerProviders, IdentifierChecksOfAContextDoNotBlockTheAutomaticChoice)
{
    // The context checks identifiers under its lock; the automatic provider's choice tells that context
    // of the new dialect, which frees the context's caches under the same lock.
    LUMORA_REQUIRE_SERVER(kServer);
    RegisterGenericSyntaxProviders();
    Session s;
    TvqAutoSyntaxProvider automatic;
    s.Context.SetSyntaxProvider(&automatic);
    {
        DeadlockWatch watch("identifier check after the connection was given");
        automatic.SetMetadataProvider(&s.Metadata);
        EXPECT_TRUE(s.Context.IsValidIdentifier(QStringLiteral("abc")));
        EXPECT_FALSE(s.Context.IsValidIdentifier(QStringLiteral("select")));
    }
    EXPECT_TRUE(automatic.IsInnerProviderResolved());
    {
        DeadlockWatch watch("identifier check after a reconnect");
        s.Metadata.CloseConnection(&s.Connection);
        if (s.Metadata.OnAfterDisconnect)
            s.Metadata.OnAfterDisconnect(&s.Metadata);
        s.Metadata.Connect();
        EXPECT_TRUE(s.Context.IsValidIdentifier(QStringLiteral("def")));
        std::unique_ptr<TSQLSelectStatement> statement =
            s.Context.ParseSelectStatement(QStringLiteral("SELECT ghi FROM t"));
        ASSERT_TRUE(statement);
        EXPECT_EQ(statement->GetSQL(s.Context.DefaultSQLBuilder()).toStdString(), "Select ghi From t");
    }
    EXPECT_TRUE(automatic.IsInnerProviderResolved());
}
