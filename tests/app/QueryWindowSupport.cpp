#include "QueryWindowSupport.h"

#include "AppTestSupport.h"
#include "app/QBuilder.h"
#include "app/SqlMemo.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/vqQBTrees.h"
#include "builder/vqQueryBuilderWidget.h"
#include "sqlcore/metadata/vqMetadataObject.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace apptest {

std::unique_ptr<TFQBuilder> connectedQueryWindow(const dac::ConnectionSettings &settings)
{
    // A query window opens only an SQLite file that exists.
    if (settings.providerName == QLatin1String("SQLite"))
        QFile(settings.database).open(QIODevice::Append);
    auto window = std::make_unique<TFQBuilder>();
    window->resize(900, 640);
    window->show();
    bool opened = false;
    QString failure;
    QObject::connect(window.get(), &TFQBuilder::connectionOpened, [&opened] { opened = true; });
    QObject::connect(window.get(), &TFQBuilder::connectionFailed,
                     [&failure](const QString &message) { failure = message; });
    window->openConnection(settings);
    waitFor([&] { return opened || !failure.isEmpty(); });
    QObject::disconnect(window.get(), &TFQBuilder::connectionOpened, nullptr, nullptr);
    QObject::disconnect(window.get(), &TFQBuilder::connectionFailed, nullptr, nullptr);
    if (!opened) {
        ADD_FAILURE() << "the query window did not connect: " << failure.toStdString();
        return nullptr;
    }
    return window;
}

bool runText(TFQBuilder &window, const QString &sql, bool batch)
{
    window.AdvMemo1->setText(sql);
    bool finished = false;
    const auto connection =
        QObject::connect(&window, &TFQBuilder::sqlThreadFinished, [&finished] { finished = true; });
    (batch ? window.SpeedButton5 : window.SpeedButton4)->click();
    const bool started = window.isRunning();
    waitFor([&] { return finished; }, 60000);
    QObject::disconnect(connection);
    return started && finished;
}

QStringList logEvents(const TFQBuilder &window)
{
    QStringList events;
    for (const QString &line : window.Memo1->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype at = line.indexOf(QStringLiteral(" - "));
        events << (at < 0 ? line : line.mid(at + 3));
    }
    return events;
}

QString connectToServer(TFQB &shell, const dac::ConnectionSettings &server, int kind)
{
    ProfileInput input;
    input.kind = kind;
    input.server = server.server;
    input.port = server.port ? QString::number(server.port) : QString();
    input.database = server.database;
    input.user = server.user;
    input.password = server.password;
    input.name = QStringLiteral("Banco");
    return connectProfile(shell, input);
}

TvqTreeViewMetadata *metadataTree(TFQBuilder *window)
{
    return window->vqQueryBuilder1->findChild<TvqTreeViewMetadata *>();
}

QTreeWidgetItem *tableNode(TFQBuilder *window, const QString &table)
{
    QTreeWidgetItem *found = nullptr;
    waitFor([&] {
        for (QTreeWidgetItemIterator it(metadataTree(window)); *it; ++it)
            if (TvqMetadataObject *object = TvqTreeViewMetadata::NodeObject(*it))
                if (object->GetShortName().compare(table, Qt::CaseInsensitive) == 0)
                    found = *it;
        return found != nullptr;
    });
    return found;
}

QList<TvqDatasource *> datasources(TFQBuilder *window)
{
    QList<TvqDatasource *> list;
    window->vqQueryBuilder1->Builder()
        ->RootQuery()
        ->ActiveUnionSubQuery()
        ->DatasourceGroup()
        ->CollectDatasources(list);
    return list;
}

} // namespace apptest
