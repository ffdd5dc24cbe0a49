#include "app/QBuilder.h"

#include "app/AppErrors.h"
#include "app/RetiredSessions.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Session.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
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
    // A connection attempt or statement may still be running: the session finishes it elsewhere.
    RetiredSessions::retire(std::move(m_session));
}

void TFQBuilder::openConnection(const dac::ConnectionSettings &settings)
{
    RetiredSessions::retire(std::move(m_session));
    m_session = std::make_unique<dac::Session>(settings);
    const quint64 attempt = ++m_attempt;
    // The outcome travels back through the application object, which outlives every session, and
    // reaches this window only if it still exists and has not started another attempt.
    QPointer<TFQBuilder> self(this);
    m_session->call([self, attempt](dac::Connection &connection) {
        QString error;
        try {
            connection.connect();
        } catch (const std::exception &e) {
            error = exceptionMessage(e);
            if (error.isEmpty())
                error = QStringLiteral("Unknown error");
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, attempt, error] {
                if (!self || attempt != self->m_attempt)
                    return;
                if (error.isEmpty())
                    emit self->connectionOpened();
                else
                    emit self->connectionFailed(error);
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
