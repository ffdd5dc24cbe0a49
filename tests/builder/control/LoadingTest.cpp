// Background metadata loading with the scripted provider: the merge and its events, the builder's
// object filter, repeated and aborted loads, errors handed to the user-interface thread, teardown.
#include "ControlFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/vqMetadataLoadingThread.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataFilter.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "tests/sqlcore/metadata/metadata_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <functional>
#include <thread>

namespace {

// Records the placeholder calls the loading thread makes, and on which thread.
class RecordingLoadingView : public IvqMetadataLoadingView
{
public:
    // Keeps a reference and not a copy, so the list must outlive the view.
    explicit RecordingLoadingView(QStringList &Log) : FLog(Log) {}
    void ShowLoadingNode() override { Record(QStringLiteral("show")); }
    void HideLoadingNode() override { Record(QStringLiteral("hide")); }

private:
    // Marks a call made outside the application's thread, so a test that compares the log exactly
    // fails on a wrong thread as well as on a wrong order.
    void Record(const QString &What)
    {
        const bool Main = QThread::currentThread() == QCoreApplication::instance()->thread();
        FLog << (Main ? What : What + QStringLiteral(" (worker!)"));
    }
    QStringList &FLog;
};

// Rethrows the error to learn its type. Exception is caught first because it hands over its
// message as a QString; a type matching neither handler passes on to the caller. Error must not be
// null.
QString ErrorText(std::exception_ptr Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const Exception &E) {
        return E.Message();
    } catch (const std::exception &E) {
        return QString::fromUtf8(E.what());
    }
}

// "name: bound" for every box of the model, subqueries included, in tree order.
void BoxBindings(TvqQueryBuilderControlOwner *Node, QStringList &Out)
{
    // Depth first: a box is written before those below it. Children that are not boxes are
    // searched too, so boxes nested under them are found.
    for (int I = 0; I < Node->GetChildCount(); ++I) {
        TvqQueryBuilderControlOwner *Child = Node->GetChild(I);
        if (auto *Box = dynamic_cast<TvqDatasource *>(Child))
            Out << Box->GetObjectName() +
                       (Box->GetMetadataObject() ? QStringLiteral(": bound") : QStringLiteral(": unbound"));
        BoxBindings(Child, Out);
    }
}

QStringList ObjectNames(TvqMetadataContainer *Container)
{
    QStringList Names;
    for (int I = 0; I < Container->GetCount(); ++I)
        Names << Container->GetItem(I)->GetNameStr();
    return Names;
}

// Runs the control against the scripted provider. Placeholder calls, loaded events and errors all
// go into one log, so a test can compare their order with each other and not just their presence.
// Script steers the load and holds the counts of started, completed and aborted loads.
class LoadingTest : public ControlFixture
{
protected:
    LoadingTest()
    {
        AttachScriptedProvider();
        Widget->SetMetadataLoadingView(&View);
        Widget->OnMetadataLoaded = [this](TvqQueryBuilderWidget *) { Log << QStringLiteral("loaded"); };
        Widget->Builder()->OnThreadException = [this](TvqQueryBuilder *, std::exception_ptr Error) {
            const bool Main = QThread::currentThread() == QCoreApplication::instance()->thread();
            Log << (Main ? QStringLiteral("error: ") : QStringLiteral("error on worker: ")) +
                       ErrorText(Error);
        };
    }
    // View is a member of this class and goes before the fixture's control, so the control must
    // stop pointing to it. Widget is null in tests that have already destroyed it.
    ~LoadingTest() override
    {
        if (Widget)
            Widget->SetMetadataLoadingView(nullptr);
    }

    // Starts a load and returns once the provider is fetching.
    void StartAndWaitUntilLoading()
    {
        Widget->RefreshMetadata();
        QElapsedTimer Timer;
        Timer.start();
        // Gives up after five seconds without telling the caller. A Started count left over from
        // an earlier load would end the wait at once, so the script has to be reset between loads.
        while (Script.Started == 0 && Timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    TvqScriptedMetadataProvider::TScript &Script = TvqScriptedMetadataProvider::Script();
    QStringList Log;
    // Declared after Log, which it refers to, so it is built later and destroyed earlier.
    RecordingLoadingView View{Log};
};

TEST_F(LoadingTest, LoadsOnAWorkerAndMergesOnTheUserInterfaceThread)
{
    Script.Objects = 5;
    Widget->RefreshMetadata();
    // The thread object is there as soon as RefreshMetadata returns.
    ASSERT_NE(Widget->LoadingThread(), nullptr);
    WaitForLoad();
    EXPECT_FALSE(Script.RanOnMainThread.load());
    EXPECT_EQ(Log, (QStringList{"show", "hide", "loaded"}));
    // Objects counts the tables only: 5 gives T0 to T4, and the view VT comes on top. The totals
    // elsewhere follow from this, such as 101 for 100 and 5001 for 5000.
    EXPECT_EQ(ObjectNames(Widget->MetadataContainer()), (QStringList{"T0", "T1", "T2", "T3", "T4", "VT"}));
    // The worker loaded with a filter of its own, not the builder's.
    EXPECT_NE(Script.LastFilter.load(), static_cast<const void *>(Widget->MetadataFilter()));
    EXPECT_TRUE(Widget->MetadataContainer()->Loaded());
}

// Two loads of the same three tables and one view must leave four names; simply appending would
// leave eight.
TEST_F(LoadingTest, ARefreshReplacesWhatThePreviousLoadBrought)
{
    Widget->RefreshMetadata();
    WaitForLoad();
    Widget->RefreshMetadata();
    WaitForLoad();
    EXPECT_EQ(ObjectNames(Widget->MetadataContainer()), (QStringList{"T0", "T1", "T2", "VT"}));
    EXPECT_EQ(Log.count(QStringLiteral("loaded")), 2);
}

// Tables go to one handler and views to the other, each name once. T1 is turned down by the first
// and VT by the second, so of the four names offered T0 and T2 remain.
TEST_F(LoadingTest, TheBuildersObjectFilterAppliesToBackgroundObjects)
{
    QStringList Offered;
    Widget->OnFilterTable = [&](TvqQueryBuilderWidget *, const QString &Name, bool &Visible) {
        Offered << Name;
        Visible = Name != QLatin1String("T1");
    };
    Widget->OnFilterView = [&](TvqQueryBuilderWidget *, const QString &Name, bool &Visible) {
        Offered << Name;
        Visible = false;
    };
    Widget->RefreshMetadata();
    WaitForLoad();
    EXPECT_EQ(Offered, (QStringList{"T0", "T1", "T2", "VT"}));
    EXPECT_EQ(ObjectNames(Widget->MetadataContainer()), (QStringList{"T0", "T2"}));
}

TEST_F(LoadingTest, ASecondRefreshAbortsTheFirstAndWaitsForIt)
{
    Script.Objects = 100;
    Script.DelayMs = 2;
    StartAndWaitUntilLoading();
    // Lets the first load get some way, so that the second refresh meets a worker in the middle of
    // its work.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Widget->RefreshMetadata();
    // The first load has ended before the second was made.
    EXPECT_EQ(Script.Aborted.load(), 1);
    // Read straight after the second call, before any waiting: the first load was cut short, and
    // the second cannot be through yet.
    EXPECT_EQ(Script.Completed.load(), 0);
    WaitForLoad();
    EXPECT_EQ(Script.Completed.load(), 1);
    QStringList Names = ObjectNames(Widget->MetadataContainer());
    EXPECT_EQ(Names.size(), 101);
    // removeDuplicates returns how many entries it took out, so 0 means that nothing from the
    // aborted load was merged twice.
    EXPECT_EQ(Names.removeDuplicates(), 0);
    // Every placeholder shown is also taken down, the aborted load's included.
    EXPECT_EQ(Log.count(QStringLiteral("show")), Log.count(QStringLiteral("hide")));
}

TEST_F(LoadingTest, ARefreshFromTheLoadedEventStartsAfterIt)
{
    int Loads = 0;
    // Takes the place of the fixture's handler, so nothing is logged as loaded here. Only the
    // first load starts another; without the count the loads would never end.
    Widget->OnMetadataLoaded = [&](TvqQueryBuilderWidget *W) {
        if (++Loads == 1) {
            Script.Prefix = QStringLiteral("U");
            W->RefreshMetadata();
        }
    };
    Widget->RefreshMetadata();
    WaitForLoad();
    // The second wait is for the load requested inside the handler.
    WaitForLoad();
    EXPECT_EQ(Loads, 2);
    // The second load brings only names with U, yet those with T stay: a refresh does not remove
    // objects that the new load leaves out.
    EXPECT_EQ(ObjectNames(Widget->MetadataContainer()),
              (QStringList{"T0", "T1", "T2", "VT", "U0", "U1", "U2", "VU"}));
}

TEST_F(LoadingTest, AFailingLoadIsReportedOnTheUserInterfaceThread)
{
    Script.Fail = true;
    Widget->RefreshMetadata();
    WaitForLoad();
    // The placeholder goes before the error is reported, there is no loaded entry, and the plain
    // "error: " prefix shows that the handler ran on the application's thread.
    EXPECT_EQ(Log, (QStringList{"show", "hide", "error: scripted failure"}));
    EXPECT_EQ(Widget->MetadataContainer()->GetCount(), 0);
}

TEST_F(LoadingTest, DestroyingTheBuilderMidLoadAbortsAndWaits)
{
    Script.Objects = 100000;
    Script.DelayMs = 1;
    StartAndWaitUntilLoading();
    Widget->SetMetadataLoadingView(nullptr);
    QElapsedTimer Timer;
    Timer.start();
    Widget.reset();
    // With this many objects the load could not end by itself in time, so a short reset means the
    // worker noticed the abort. The count read next shows that it had ended by the time reset
    // returned.
    EXPECT_LT(Timer.elapsed(), 3000);
    EXPECT_EQ(Script.Aborted.load(), 1);
    // Lets anything still queued run now that the control is gone.
    Flush();
}

TEST_F(LoadingTest, DestroyingTheBuilderBetweenMergePortionsIsClean)
{
    Script.Objects = 5000;
    Widget->RefreshMetadata();
    QElapsedTimer Timer;
    Timer.start();
    // Processes events in short slices and stops as soon as the first objects are in the
    // container, which leaves the merge part of the way through.
    while (Widget->MetadataContainer()->GetCount() == 0 && Timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    ASSERT_GT(Widget->MetadataContainer()->GetCount(), 0);
    // 5000 tables and one view make 5001. Reaching that would mean the merge was over, and the
    // test would no longer destroy the control between portions.
    ASSERT_LT(Widget->MetadataContainer()->GetCount(), 5001);
    Widget->SetMetadataLoadingView(nullptr);
    Widget.reset();
    Flush();
}

TEST_F(LoadingTest, AnotherProviderStopsTheLoadFirst)
{
    // The worker copies into the builder's context and its connection came from the builder's
    // provider: neither may change under a running load.
    TvqScriptedMetadataProvider Other;
    const std::function<void()> Changes[] = {[&] { Widget->SetSyntaxProvider(nullptr); },
                                             [&] { Widget->SetMetadataProvider(&Other); }};
    for (const auto &Change : Changes) {
        // Both providers are set anew in each round, because the change made in the round before
        // removed or replaced one of them.
        Widget->SetSyntaxProvider(Provider.get());
        Widget->SetMetadataProvider(MetaProvider.get());
        // Clears the counts, so that the wait for the start and the single abort below belong to
        // this round.
        Script.Reset();
        Script.Objects = 100000;
        Script.DelayMs = 1;
        StartAndWaitUntilLoading();
        Change();
        // Read with no event processing in between: the setter itself must have ended the load
        // before returning.
        EXPECT_EQ(Widget->LoadingThread(), nullptr);
        EXPECT_EQ(Script.Aborted.load(), 1);
    }
    // Other is a local of this test and the control outlives it.
    Widget->SetMetadataProvider(nullptr);
}

TEST_F(LoadingTest, TheThreadKeepsItsOwnDatabaseNameAndFilter)
{
    Script.DelayMs = 5;
    {
        std::unique_ptr<TSQLQualifiedName> Name =
            MakeName(Widget->Builder()->Context(), QStringLiteral("main"));
        Widget->RefreshMetadata(Name.get());
        EXPECT_EQ(Widget->LoadingThread() != nullptr, true);
    }
    // The caller's name is gone and the builder's filter changes while the worker runs.
    TvqMetadataFilter Other;
    Widget->SetMetadataFilter(Other);
    WaitForLoad();
    // The pointer is only compared with null and not followed, since the name it refers to may be
    // gone by now.
    EXPECT_NE(Script.LastDatabaseName.load(), nullptr);
    // Three tables and the view: the filter set in the middle of the load costs none of them.
    EXPECT_EQ(Widget->MetadataContainer()->GetCount(), 4);
}

// Supplies what is missing one piece at a time, which fixes the order of the checks: syntax
// provider, metadata provider, connection. Each error is thrown by the call itself, before a
// loading thread is made.
TEST_F(LoadingTest, RefreshMetadataRaisesWithoutProvidersOrConnection)
{
    TvqQueryBuilderWidget Bare;
    // Returns the text of the exception raised, or an empty string when there was none.
    auto Message = [&] {
        try {
            Bare.RefreshMetadata();
        } catch (const Exception &E) {
            return E.Message();
        }
        return QString();
    };
    EXPECT_EQ(Message(), QStringLiteral("Syntax provider is not specified"));
    Bare.SetSyntaxProvider(Provider.get());
    EXPECT_EQ(Message(), QStringLiteral("Metadata provider is not specified"));
    TvqScriptedMetadataProvider Unconnected;
    Bare.SetMetadataProvider(&Unconnected);
    EXPECT_TRUE(Message().startsWith(QStringLiteral("Connection object is not specified")));
    EXPECT_EQ(Bare.LoadingThread(), nullptr);
    // Unconnected was declared after Bare and is destroyed before it, so Bare must let go of it
    // here.
    Bare.SetMetadataProvider(nullptr);
    Bare.SetSyntaxProvider(nullptr);
}

TEST_F(LoadingTest, BoxesInsideSubqueriesAreBoundOnceTheObjectsArrive)
{
    // Loaded before the metadata: no box knows its table yet, the one inside the derived table included.
    Widget->Builder()->SetSQL(QStringLiteral("SELECT * FROM (SELECT * FROM T1) dt, T0"));
    QStringList Before;
    BoxBindings(Widget->Builder()->RootQuery(), Before);
    // The filter looks for the text with its colon and space, so ": unbound" does not match.
    EXPECT_EQ(Before.filter(QStringLiteral(": bound")), QStringList());
    Widget->RefreshMetadata();
    WaitForLoad();
    QStringList After;
    BoxBindings(Widget->Builder()->RootQuery(), After);
    EXPECT_TRUE(After.contains(QStringLiteral("T0: bound"))) << After.join(u'|').toStdString();
    // T1 lies inside the derived table dt, so this shows that the binding goes down into
    // subqueries and does not stop at the outer query.
    EXPECT_TRUE(After.contains(QStringLiteral("T1: bound"))) << After.join(u'|').toStdString();
}

} // namespace
