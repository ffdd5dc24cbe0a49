#pragma once

#include <QWidget>
#include <memory>

namespace dac {
struct ConnectionSettings;
class Session;
} // namespace dac
class QTabWidget;

// A query window: an MDI child with its own connection to one profile's server. The connection is a
// session of the data-access layer, so connecting and running never block the UI thread.
class TFQBuilder : public QWidget
{
    Q_OBJECT
public:
    explicit TFQBuilder(QWidget *parent = nullptr);
    ~TFQBuilder() override;

    // The ID of the profile the window was opened for.
    double ConnectionID = 0;

    QTabWidget *RzPageControl1;

    // Replaces the window's connection with one for these settings and opens it on the session's
    // worker. Ends with connectionOpened() or connectionFailed() on the UI thread; neither comes
    // once the window is gone.
    void openConnection(const dac::ConnectionSettings &settings);
    // The window's session; null before openConnection.
    dac::Session *session() const { return m_session.get(); }
    // True once the window has begun to close.
    bool isClosing() const { return m_closing; }

signals:
    void connectionOpened();
    void connectionFailed(const QString &message);
    // The window is closing (TFQBuilder.FormClose); its caption names its "Janelas" item.
    void formClosed(const QString &caption);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<dac::Session> m_session;
    quint64 m_attempt = 0;
    bool m_closing = false;
};
