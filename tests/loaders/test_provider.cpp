// The provider base, the data-access provider and background SQL tasks on SQLite (no server needed).
#include "fixtures/test_servers.h"
#include "loaders_support.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqBackgroundTask.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"
#include "sqlcore/parser/vqSQLError.h"
#include "task_events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using lumora::test::TestServer;

namespace {

// Gives each test a connected provider on SQLite, with a table t holding the row (1, 'x', 1.5) and
// a view v over two of its columns. The expectations below lean on exactly this content: the
// parameter tests look for that single row, and the listing test expects these two objects and no
// others.
class ProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection = std::make_unique<dac::Connection>(lumora::test::serverSettings(TestServer::SQLite));
        // The provider gets a plain pointer while the fixture keeps ownership. Connect has to come
        // before the loop below, which runs its statements on the same connection.
        provider.SetConnection(connection.get());
        provider.Connect();
        // The order matters, as both the insert and the view need the table. The statements have
        // no "if not exists", so they need a database that holds neither t nor v.
        for (const char *sql :
             {"create table t (a integer primary key, b varchar(20) not null, c real)",
              "insert into t values (1, 'x', 1.5)", "create view v as select a, c from t"}) {
            dac::Query q(*connection);
            q.setSql(sql);
            q.execute();
        }
    }
    void TearDown() override
    {
        // Detaches the provider first, so it isn't left pointing at a destroyed connection.
        provider.SetConnection(nullptr);
        connection.reset();
    }

    // Runs the event loop until the task's OnFinish has run.
    static bool WaitForEvents(const bool &finished)
    {
        // The flag comes in by reference, so each pass sees a change made by a handler that
        // processEvents has just run. After ten seconds the loop gives up and returns false, which
        // makes a lost event a failed assertion and not a hang.
        QElapsedTimer timer;
        timer.start();
        while (!finished && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return finished;
    }

    // Members are destroyed in reverse order, so the provider goes before the connection it points
    // to.
    std::unique_ptr<dac::Connection> connection;
    TvqUniDACMetadataProvider provider;
};

} // namespace

TEST_F(ProviderTest, RejectedQueryNamesSQLAndServerMessage)
{
    try {
        provider.ExecSQLDatasetOnConnection("select nope from t", {});
        FAIL() << "no exception";
    } catch (const EvqQueryBuilderError &e) {
        // The message is four parts joined by carriage returns: a heading, the statement, a second
        // heading and the server's own text. The count is asserted first because the parts are
        // then read by index.
        const QStringList lines = e.Message().split('\r');
        ASSERT_EQ(lines.size(), 4) << e.Message().toStdString();
        EXPECT_EQ(lines[0], "Error executing query:");
        EXPECT_EQ(lines[1], "select nope from t");
        EXPECT_EQ(lines[2], "Message:");
        // The wording belongs to SQLite, so the check asks only that it names the unknown column.
        EXPECT_TRUE(lines[3].contains("nope")) << lines[3].toStdString();
    }
}

TEST_F(ProviderTest, ParametersAreBoundNotPasted)
{
    // Pasted between quotes, this value would make the condition b = 'x' or '1'='1', which is true
    // for every row. Bound as a value it is compared as plain text, and no b equals it.
    auto rows = provider.ExecSQLDatasetOnConnection("select a from t where b = :B", {{"B", "x' or '1'='1"}});
    EXPECT_TRUE(rows->Eof());
    // The same statement with the plain value finds the row, so the empty result above came from
    // the value and not from a parameter that failed to bind.
    rows = provider.ExecSQLDatasetOnConnection("select a from t where b = :B", {{"B", "x"}});
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(rows->Value(0).toInt(), 1);
}

TEST(ProviderConnect, ConnectedOnlyAfterTheConnectionSucceeded)
{
    TvqUniDACMetadataProvider provider;
    try {
        // With no connection assigned, Connect has to throw its own message and leave the provider
        // disconnected.
        provider.Connect();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Connection object is not specified (property Connection is not assigned)");
    }
    EXPECT_FALSE(provider.IsConnected());

    dac::ConnectionSettings settings = lumora::test::serverSettings(TestServer::SQLite);
    // SQLite creates a missing file but not a missing folder, so opening this path fails.
    settings.database = "/nonexistent-folder/sub/db.sqlite";
    dac::Connection broken(settings);
    provider.SetConnection(&broken);
    int after = 0;
    // Counts the calls of the event, which must not report a connection that failed to open.
    provider.OnAfterConnect = [&](TvqBaseMetadataProvider *) { ++after; };
    EXPECT_ANY_THROW(provider.Connect());
    EXPECT_FALSE(provider.IsConnected());
    EXPECT_EQ(after, 0);
    // The broken connection was declared after the provider and is destroyed before it, so the
    // provider has to drop its pointer here.
    provider.SetConnection(nullptr);
}

TEST_F(ProviderTest, DescriptionsAndDefaults)
{
    EXPECT_EQ(provider.GetDescription(), "Lumora data-access connection");
    EXPECT_EQ(provider.ServerDescriptor().ServerType(), ustSQLite);
    TastContextBase context;
    // A SQLite database is a file, not a database name.
    EXPECT_EQ(provider.GetDefaultDatabaseName(&context, connection.get()), nullptr);
}

TEST_F(ProviderTest, ObjectsIntoTheContainer)
{
    TastContextBase context;
    TvqMetadataContainer container(nullptr, &context);
    provider.LoadMetadataObjects(&context, connection.get(), &container, nullptr, nullptr);
    QStringList names;
    // The class name is joined to each object name so that one comparison covers both. An extra
    // object from SQLite's own catalog would also make the lists differ.
    for (int i = 0; i < container.Count(); ++i)
        names.append(container.GetItem(i)->GetNameStr() + ":" + container.GetItem(i)->ClassName());
    // Sorting keeps the test independent of the order in which the catalog returns objects.
    names.sort();
    EXPECT_EQ(names, (QStringList{"t:TvqMetadataTable", "v:TvqMetadataView"}));
}

TEST_F(ProviderTest, ResultFieldsWithoutRows)
{
    TastContextBase context;
    TvqMetadataFieldsList fields(nullptr, &context);
    // An empty statement is no error: the list stays empty, and Loaded stays false to show that
    // nothing was read.
    provider.LoadFieldsFromSQL(&context, connection.get(), "", &fields);
    EXPECT_EQ(fields.Count(), 0);
    EXPECT_FALSE(fields.Loaded());

    // The condition 0<>0 lets no row through, so the field names have to come from the description
    // of the result. The alias with a space must arrive without its quotes.
    provider.LoadFieldsFromSQL(&context, connection.get(), "select a, b as \"the b\" from t where 0<>0",
                               &fields);
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_TRUE(fields.Loaded());
    EXPECT_EQ(fields.GetField(1)->NameStrNotQuoted(), "the b");

    // The list still holds two fields from the previous call. A statement that fails has to clear
    // them and reset Loaded, and the failure must not leave the call as an exception.
    provider.LoadFieldsFromSQL(&context, connection.get(), "select broken", &fields);
    EXPECT_EQ(fields.Count(), 0);
    EXPECT_FALSE(fields.Loaded());
}

// Follows a failing task from its start to its last event. The handlers write to locals of this
// test, which is why it waits for the finish event before reading or leaving them.
TEST_F(ProviderTest, TaskFailureReportsOnTheMainThread)
{
    std::shared_ptr<TvqAsyncSql> task = provider.NewAsyncSqlTask();
    task->SetSQL("select * from missing_table");
    QStringList events;
    bool finished = false;
    const auto mainThread = QThread::currentThread();
    // The handler records "error?" when it runs on another thread, so a wrong thread shows up in
    // the comparison of the event list below.
    task->SetOnError(
            [&](TvqTask *) { events << (QThread::currentThread() == mainThread ? "error" : "error?"); })
        .SetOnComplete([&](TvqTask *) { events << "complete"; })
        .SetOnFinish([&](TvqTask *) {
            events << "finish";
            finished = true;
        });
    task->Start();
    // WaitFor covers the background work alone. The handlers run from this thread's event loop, so
    // the next line has to pump events before their effects can be checked.
    ASSERT_TRUE(task->WaitFor(10000));
    ASSERT_TRUE(WaitForEvents(finished));
    // An error takes the place of the completion event, and finish comes last.
    EXPECT_EQ(events, (QStringList{"error", "finish"}));
    EXPECT_EQ(task->GetState(), TvqTask::tsFailed);
    // A task reports its failure in the same layout as a query run directly on the provider, with
    // carriage returns between the parts.
    EXPECT_TRUE(
        task->GetError().startsWith("Error executing query:\rselect * from missing_table\rMessage:\r"));
    // A task that has already failed has nothing left to cancel, so the call answers false.
    EXPECT_FALSE(task->Cancel());
}

TEST_F(ProviderTest, TaskRowsParametersAndCompletion)
{
    std::shared_ptr<TvqAsyncSql> task = provider.NewAsyncSqlTask();
    task->SetSQL("select a, b from t where a = :A or b = :B");
    // Setting the SQL already finds the placeholders :A and :B, before any values are given.
    ASSERT_EQ(task->GetParams().size(), 2u);
    // No b equals "none", so the row is found through A = 1. Both values still have to be bound
    // for the statement to run.
    task->SetParams({{"A", 1}, {"B", "none"}});
    bool finished = false;
    task->SetOnFinish([&](TvqTask *) { finished = true; });
    task->Start();
    ASSERT_TRUE(task->WaitFor(10000));
    ASSERT_TRUE(WaitForEvents(finished));
    EXPECT_EQ(task->GetState(), TvqTask::tsCompleted);
    // The dataset can be read after the task has finished. Column 1 is b, as columns count from
    // zero.
    ASSERT_NE(task->GetDataset(), nullptr);
    EXPECT_EQ(task->GetDataset()->Text(1), "x");
    EXPECT_FALSE(task->Cancel());
}

TEST_F(ProviderTest, CancelInterruptsARunningQuery)
{
    std::shared_ptr<TvqAsyncSql> task = provider.NewAsyncSqlTask();
    // Counts far enough to run for minutes unless interrupted.
    task->SetSQL("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000000000) "
                 "select count(*) from n");
    TaskEvents seen;
    seen.Watch(*task);
    task->Start();
    // A wait of zero milliseconds returns at once, and false means that the task has not ended.
    EXPECT_FALSE(task->WaitFor(0));
    // Gives the background thread time to get into the statement, so that the cancel meets a
    // running query and not a task that has yet to begin.
    QThread::msleep(200);
    EXPECT_TRUE(task->Cancel());
    // Asking a second time is allowed and gets the same answer.
    EXPECT_TRUE(task->Cancel());
    // Ten seconds is far less than the query needs, so an end within that time shows that the
    // statement was interrupted.
    ASSERT_TRUE(task->WaitFor(10000)) << "the interrupt did not stop the query";
    ASSERT_TRUE(WaitForEvents(seen.finished));
    // The interrupted statement must not be reported as an error or a completion: cancel takes
    // their place, and finish still follows.
    EXPECT_EQ(seen.events, (QStringList{"cancel", "finish"}));
    EXPECT_EQ(task->GetState(), TvqTask::tsCancelled);
}

TEST_F(ProviderTest, ReleasingARunningTaskDoesNotBlock)
{
    QElapsedTimer timer;
    timer.start();
    // A weak pointer shows when the task is destroyed without keeping it alive.
    std::weak_ptr<TvqAsyncSql> watch;
    {
        // The inner block makes this the caller's only strong reference, released right after
        // Start while the query is likely still counting.
        std::shared_ptr<TvqAsyncSql> task = provider.NewAsyncSqlTask();
        watch = task;
        task->SetSQL("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000000) "
                     "select count(*) from n");
        task->Start();
    }
    // The caller's reference is gone; the task lives on until its work and events have run. It must be
    // gone before the test ends: a busy machine can take longer than any fixed wait, and a statement
    // still running when the program ends meets a driver that is being unloaded.
    EXPECT_LT(timer.elapsed(), 1000);
    // A second timer, so that the long allowance for draining stays apart from the one-second
    // limit on releasing the task.
    QElapsedTimer drain;
    drain.start();
    while (!watch.expired() && drain.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(watch.expired());
}

namespace {

// Takes the first part of each qualified name, giving for example "y,x". A name without parts
// would break it, so it suits plain column names.
QString Names(const TvqMetadataQualifiedNamesList *list)
{
    QStringList names;
    for (int i = 0; i < list->Count(); ++i)
        names.append(list->GetItem(i)->GetItem(0)->Text());
    return names.join(',');
}

} // namespace

// Loads objects and then relations through the server descriptor, with the SQLite provider doing
// the queries.
TEST_F(ProviderTest, DescriptorLoadsObjectsAndRelationsIntoTheContainer)
{
    // The key is declared as (y, x) while the columns stand as x, y. Loading the pairs in column
    // order would therefore give a different result from key order.
    for (const char *sql : {"create table p (x integer, y integer, primary key (y, x))",
                            "create table c (id integer, px integer, py integer, "
                            "foreign key (py, px) references p (y, x))"}) {
        dac::Query q(*connection);
        q.setSql(sql);
        q.execute();
    }
    const TvqServerDescriptor &sqlite = ServerDescriptorFor(ustSQLite);
    EXPECT_EQ(DescriptorIsSupportConnectedServer(sqlite, provider, connection.get()), 2);
    TastContextBase context;
    TvqMetadataContainer container(nullptr, &context);
    // Objects come first because each relation is attached to a table already in the container.
    ASSERT_TRUE(DescriptorLoadMetadataObjects(sqlite, &context, provider, connection.get(), &container,
                                              nullptr, nullptr));
    ASSERT_TRUE(DescriptorLoadMetadataRelations(sqlite, &context, provider, connection.get(), &container,
                                                nullptr, nullptr));
    TvqMetadataObject *p = nullptr;
    for (int i = 0; i < container.Count(); ++i) {
        // The container also holds the fixture's own objects, so the parent is looked up by name.
        if (container.GetItem(i)->GetNameStr() == "p")
            p = container.GetItem(i);
    }
    ASSERT_NE(p, nullptr);
    // The relation hangs on the parent table p and names c as its child.
    ASSERT_EQ(p->Relations()->Count(), 1);
    const TvqMetadataRelation *relation = p->Relations()->GetRelation(0);
    EXPECT_EQ(relation->ChildName()->Text(), "c");
    // The two lists are matched by position: y pairs with py and x with px.
    EXPECT_EQ(Names(relation->KeyFields()), "y,x");
    EXPECT_EQ(Names(relation->ChildFields()), "py,px");
}

TEST(EventProvider, ObjectsRelationsAndFieldNamesFromEvents)
{
    TvqEventMetadataProvider provider;
    // No event that runs SQL is assigned, so the provider says it can't execute statements.
    EXPECT_FALSE(provider.CanExecSQL());
    provider.OnGetTables = [](TvqBaseMetadataProvider *, std::vector<QStringList> &names) {
        // The names have one, two or three parts, read from the right as object, schema and
        // database.
        names = {{"orders"}, {"shop", "sales", "lines"}, {"app", "customers"}};
    };
    provider.OnGetSystemViews = [](TvqBaseMetadataProvider *, std::vector<QStringList> &names) {
        names = {{"sys", "tables_v"}};
    };
    provider.OnGetTableRelations = [](TvqBaseMetadataProvider *, const QStringList &table,
                                      std::vector<TSQLMetadataRelation> &relations) {
        // The event is asked about a table by its name parts. The second relation has customers as
        // its parent although orders was asked for, so orders must end up with one relation.
        if (table == QStringList{"orders"}) {
            relations.push_back({{"orders"}, {"id"}, "sales", "lines", {"order_id"}});
            relations.push_back({{"customers"}, {"id"}, "", "orders", {"customer_id"}}); // another table
        }
    };
    provider.OnGetSQLFieldNames = [](TvqBaseMetadataProvider *, const QString &, QStringList &fields) {
        fields = {"a", "b c"};
    };
    TastContextBase context;
    TvqMetadataContainer container(nullptr, &context);
    // The connection is null: with these events assigned, names and relations don't need one.
    provider.LoadMetadataObjects(&context, nullptr, &container, nullptr, nullptr);
    provider.LoadMetadataRelations(&context, nullptr, &container, nullptr, nullptr);
    QStringList objects;
    for (int i = 0; i < container.Count(); ++i) {
        TvqMetadataObject *o = container.GetItem(i);
        // Each line holds the name, a system mark and the number of relations, so "orders 1" also
        // shows that the foreign relation was dropped.
        objects.append(o->GetNameStr() + (o->System() ? " system" : "") + " " +
                       QString::number(o->Relations()->Count()));
    }
    // A database part is ignored: objects belong to the current database.
    EXPECT_EQ(objects,
              (QStringList{"orders 1", "sales.lines 0", "app.customers 0", "sys.tables_v system 0"}));
    const TvqMetadataRelation *relation = container.GetItem(0)->Relations()->GetRelation(0);
    EXPECT_EQ(relation->ChildName()->Text(), "lines");
    EXPECT_EQ(Names(relation->ChildFields()), "order_id");

    TvqMetadataFieldsList fields(nullptr, &context);
    // The field names come from the event, which ignores the statement. The name with a space has
    // to stay one field.
    provider.LoadFieldsFromSQL(&context, nullptr, "select a, \"b c\" from x", &fields);
    EXPECT_TRUE(fields.Loaded());
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.GetField(1)->NameStrNotQuoted(), "b c");

    TSQLQualifiedName database(&context);
    // The events have no way to be asked for another database, so naming one has to raise an error
    // instead of loading the current objects under the wrong name.
    database.AppendName("other", false);
    try {
        provider.LoadMetadataObjects(&context, nullptr, &container, nullptr, &database);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(),
            "Automatic loading of metadata is not supported for database other by this metadata provider");
    }
}

TEST(EventProvider, OfflineProceduresAreNotCalled)
{
    TvqEventMetadataProvider provider;
    int datasets = 0;
    // Would hand out an empty dataset, so a call shows up in the counter and not as a failure.
    provider.OnCreateSQLDataset = [&](TvqBaseMetadataProvider *, dac::Connection *, bool, bool) {
        ++datasets;
        return std::unique_ptr<TvqProviderDataset>(
            std::make_unique<TvqMemoryProviderDataset>(QStringList{"x"}, std::vector<QVariantList>{}));
    };
    TastContextBase context;
    TvqMetadataContainer container(nullptr, &context);
    // The provider has to notice the offline mode through the container that the procedure belongs
    // to.
    container.SetWorkOffline(true);
    auto procedure = std::make_unique<TvqMetadataProcedure>(&container, &context);
    procedure->SetName(TastTokenIdentifier::CreateWithName(&context, "report", false).get());
    // Moving the procedure into the container empties the unique pointer, so the plain pointer is
    // taken first.
    TvqMetadataProcedure *raw = procedure.get();
    container.AddObject(std::move(procedure));
    provider.LoadProcedureMetadata(&context, nullptr, raw);
    EXPECT_EQ(datasets, 0);
}
