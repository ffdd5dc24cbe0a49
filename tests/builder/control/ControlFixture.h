// A builder control on the universal dialect, and a scripted metadata provider whose loads the tests
// steer (object count, delay per object, failure) and observe (thread, abort, filter copy).
#pragma once

#include "builder/vqQueryBuilderWidget.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failures for Qt strings.
inline void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}
inline void PrintTo(const QStringList &List, std::ostream *Out)
{
    *Out << '{' << List.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace dac {
class Connection;
}
class TvqBaseSyntaxProvider;

// Loads Objects tables "<Prefix>0".. and one view "V<Prefix>", waiting DelayMs before each object and
// stopping at the container's abort flag; raises "scripted failure" when Fail is set.
class TvqScriptedMetadataProvider : public TvqUniDACMetadataProvider
{
public:
    struct TScript
    {
        std::atomic<int> Objects{3};
        std::atomic<int> DelayMs{0};
        std::atomic<bool> Fail{false};
        std::atomic<int> Started{0};
        std::atomic<int> Completed{0};
        std::atomic<int> Aborted{0};
        std::atomic<bool> RanOnMainThread{false};
        std::atomic<const void *> LastFilter{nullptr};
        std::atomic<const void *> LastDatabaseName{nullptr};
        QString Prefix = QStringLiteral("T");
        void Reset();
    };
    static TScript &Script();

    // No catalog SQL: the dialect leaves the loading to this provider.
    bool CanExecSQL() const override { return false; }

    void LoadMetadataObjects(TastContextBase *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *DatabaseName) override;
};
void RegisterScriptedProvider();

class ControlFixture : public ::testing::Test
{
protected:
    ControlFixture();
    ~ControlFixture() override;

    // A scripted provider on an in-memory SQLite connection.
    void AttachScriptedProvider();
    // Runs the event loop until the load has ended and its posted messages are delivered.
    void WaitForLoad(int TimeoutMs = 10000);
    static void Flush();

    std::unique_ptr<TvqBaseSyntaxProvider> Provider;
    std::unique_ptr<dac::Connection> Connection;
    std::unique_ptr<TvqBaseMetadataProvider> MetaProvider;
    std::unique_ptr<TvqQueryBuilderWidget> Widget;
};
