#include "QueryWindowSupport.h"

#include "AppTestSupport.h"
#include "app/PQB.h"
#include "app/QBuilder.h"
#include "app/SqlMemo.h"
#include "builder/design/vqQBTrees.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/vqQueryBuilderWidget.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"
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

BuilderPageFixture::BuilderPageFixture(lumora::test::TestServer Server, int Kind, const QString &Prefix)
    : kind(Server), dialogKind(Kind), prefix(Prefix)
{
}

void BuilderPageFixture::SetUp()
{
    LUMORA_REQUIRE_SERVER(kind);
    server = lumora::test::serverSettings(kind);
    customers = lumora::test::uniqueObjectName(prefix + QStringLiteral("_clientes"));
    orders = lumora::test::uniqueObjectName(prefix + QStringLiteral("_pedidos"));
    // A table constraint, keys declared not null and a row a statement: what every server takes.
    execute(
        {QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(40))").arg(customers),
         QStringLiteral(
             "CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, cliente_id INTEGER, total INTEGER, "
             "FOREIGN KEY (cliente_id) REFERENCES %2 (id))")
             .arg(orders, customers),
         QStringLiteral("INSERT INTO %1 VALUES (1, 'Ana')").arg(customers),
         QStringLiteral("INSERT INTO %1 VALUES (2, 'Rui')").arg(customers),
         QStringLiteral("INSERT INTO %1 VALUES (10, 1, 5)").arg(orders),
         QStringLiteral("INSERT INTO %1 VALUES (11, 1, 7)").arg(orders),
         QStringLiteral("INSERT INTO %1 VALUES (12, 2, 9)").arg(orders)});
    shell = std::make_unique<TFQB>(store.settings());
    shell->resize(1280, 860);
    shell->show();
    registerAndLogIn(*shell, prefix + QStringLiteral("@example.com"), QStringLiteral("senha123"));
    openWindow();
}

void BuilderPageFixture::TearDown()
{
    shell.reset();
    if (customers.isEmpty() || kind == lumora::test::TestServer::SQLite)
        return;
    try {
        execute({QStringLiteral("DROP TABLE ") + orders, QStringLiteral("DROP TABLE ") + customers});
    } catch (const std::exception &) {
        // Cleaning up after a failed test must not hide its failure.
    }
}

void BuilderPageFixture::execute(const QStringList &statements) const
{
    dac::Connection direct(server);
    direct.connect();
    for (const QString &sql : statements) {
        dac::Query q(direct);
        q.setSql(sql);
        q.execute();
    }
}

QString BuilderPageFixture::connect()
{
    return connectToServer(*shell, server, dialogKind);
}

void BuilderPageFixture::openWindow()
{
    ASSERT_EQ(connect(), QStringLiteral("Conexão Realizada com Sucesso"));
    window = shell->activeQueryWindow();
    ASSERT_NE(window, nullptr);
}

} // namespace apptest
