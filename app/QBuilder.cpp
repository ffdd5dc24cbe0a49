#include "app/QBuilder.h"

#include "app/AppErrors.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Session.h"

#include <QCloseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TFQBuilder::TFQBuilder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FQBuilder"));
    setWindowTitle(QStringLiteral("Query Builder"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    // The pages get their editor and browser with the window's contents; they exist already so the
    // window has its final shape.
    auto *sqlPage = new QWidget;
    sqlPage->setObjectName(QStringLiteral("TabSheet2"));
    auto *objectsPage = new QWidget;
    objectsPage->setObjectName(QStringLiteral("TabSheet4"));
    RzPageControl1->addTab(sqlPage, QStringLiteral("SQL"));
    RzPageControl1->addTab(objectsPage, QStringLiteral("Objetos"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 0, 0);
    layout->addWidget(RzPageControl1);
}

TFQBuilder::~TFQBuilder()
{
    // The session finishes what its worker is running before it goes; results posted back to this
    // window after that are dropped with the window's pending events.
    m_session.reset();
}

void TFQBuilder::openConnection(const dac::ConnectionSettings &settings)
{
    m_session.reset();
    m_session = std::make_unique<dac::Session>(settings);
    const quint64 attempt = ++m_attempt;
    // The worker reports back through a queued call on this window: the window outlives its session
    // (the destructor closes the session first), and a queued call to a deleted object never runs.
    m_session->call([this, attempt](dac::Connection &connection) {
        QString error;
        try {
            connection.connect();
        } catch (const std::exception &e) {
            error = exceptionMessage(e);
            if (error.isEmpty())
                error = QStringLiteral("Unknown error");
        }
        QMetaObject::invokeMethod(
            this,
            [this, attempt, error] {
                if (attempt != m_attempt)
                    return;
                if (error.isEmpty())
                    emit connectionOpened();
                else
                    emit connectionFailed(error);
            },
            Qt::QueuedConnection);
    });
}

void TFQBuilder::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        m_closing = true;
        emit formClosed(windowTitle());
    }
    event->accept();
}
