// Errors handed over by other threads are queued, reach the error sink on the UI thread in order, and
// never leave a Qt event handler.
#include "ModelFixture.h"
#include "sqlcore/common/vqObject.h"

#include <thread>

namespace {

// Two tests post exceptions through PostThreadException and receive them in the OnThreadException
// callback once FlushPosted has run the posted events. The callbacks capture locals of the test by
// reference, so each is cleared before those locals go out of scope.
class ThreadErrors : public ModelFixture
{
};

QString MessageOf(std::exception_ptr Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const Exception &E) {
        return E.Message();
    }
}

TEST_F(ThreadErrors, EveryErrorReachesTheSinkInOrder)
{
    QStringList Seen;
    Builder->OnThreadException = [&](TvqQueryBuilder *, std::exception_ptr E) { Seen << MessageOf(E); };
    std::thread Worker([this] {
        Builder->PostThreadException(std::make_exception_ptr(Exception(QStringLiteral("first"))));
        Builder->PostThreadException(std::make_exception_ptr(Exception(QStringLiteral("second"))));
    });
    Worker.join();
    // join() has ended the worker, so both errors are posted by now; the empty list shows that
    // posting alone does not call the sink.
    EXPECT_TRUE(Seen.isEmpty());
    FlushPosted();
    EXPECT_EQ(Seen.join(u',').toStdString(), "first,second");
    Builder->OnThreadException = nullptr;
}

TEST_F(ThreadErrors, AFailingSinkDoesNotEscapeTheEventHandler)
{
    int Calls = 0;
    Builder->OnThreadException = [&](TvqQueryBuilder *, std::exception_ptr E) {
        ++Calls;
        std::rethrow_exception(E);
    };
    Builder->PostThreadException(std::make_exception_ptr(Exception(QStringLiteral("boom"))));
    EXPECT_NO_THROW(FlushPosted());
    EXPECT_EQ(Calls, 1);
    Builder->OnThreadException = nullptr;
}

} // namespace
