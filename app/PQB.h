#pragma once

#include "app/AccountStore.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <exception>
#include <memory>

class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QToolBox;
class QToolButton;
class TFConexao;
class TFDetalhe;
class TFLogin;
class TFObjetos;
class TFQBuilder;

// The main window: an MDI frame with the group bar ("Conexões", "Janelas") on the left, the toolbar
// across the top and the status line across the bottom, where every error ends.
class TFQB : public QMainWindow
{
    Q_OBJECT
public:
    // Creates the main window and, after it, the other global forms; the account store is reached
    // with these settings.
    explicit TFQB(const AccountStoreSettings &storeSettings, QWidget *parent = nullptr);
    ~TFQB() override;

    // The global forms, created with the main window in the order of start-up.
    TFLogin *FLogin;
    TFObjetos *FObjetos;
    TFConexao *FConexao;
    TFDetalhe *FDetalhe;

    QToolBox *RzGroupBar1;
    QListWidget *RzGroup1; // "Conexões"
    QListWidget *RzGroup2; // "Janelas"
    QMdiArea *MdiArea;
    QFrame *Panel4;        // the status line
    QLabel *StatusCaption; // Panel4's caption
    QPushButton *Button1;  // "OK"
    QToolButton *SpeedButton7, *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton9,
        *SpeedButton5, *SpeedButton6, *SpeedButton8;

    AccountStore &store() { return m_store; }

    // Status line. Clearing it is TFQB.Button1Click; every command does it first. The focus that the OK
    // button took goes back to the query window that was active when the message came, or to no window.
    void Button1Click();
    // Writes a progress text and leaves the colours as they are; repaint shows it at once.
    void setStatusText(const QString &text, bool repaint = false);
    QString statusText() const;
    bool statusIsError() const;
    // Shows an exception's message on red with the OK button (TFQB.AppEvents1Exception).
    void AppEvents1Exception(const std::exception &error);

    // Commands of the toolbar. Each throws what its guards or its work raise.
    void SpeedButton7Click(); // log in or log out
    void SpeedButton1Click(); // new connection
    void SpeedButton3Click(); // open a saved query
    void SpeedButton4Click(); // builder SQL into the editor
    void SpeedButton9Click(); // run with result
    void SpeedButton5Click(); // run as a batch
    void SpeedButton6Click(); // cancel the run
    void SpeedButton8Click(); // save the query
    // Saves a window's query under a name asked for; false when the user cancels the name or keeps
    // another saved query of that name.
    bool saveQuery(TFQBuilder *window);
    // Asks the question with the buttons "Sim" and "Não" ("Não" the default); true on "Sim".
    static bool confirmSimNao(QWidget *parent, const QString &question);
    // Asks, window by window, about each open window's unsaved work; false when the user cancels.
    bool confirmCloseWindows();
    // Click on a "Conexões" item: fill the connection dialog from that profile and show it.
    void RzGroup1Items0Click(const QString &caption);
    // Click on a "Janelas" item: show the query windows with that caption.
    void RzGroup1Items1Click(const QString &caption);

    // Guards of the commands: clear the status line, require a login, require an active window.
    void requireLogin();
    TFQBuilder *requireActiveWindow();

    // The logged-in account's profiles, as loaded at login and reloaded after each store. Kept in
    // memory, so a failed store or a cancelled logout leaves the list as it was.
    const QList<ConnectionProfile> &profiles() const { return m_profiles; }
    // The profile whose name is exactly this text, or null.
    const ConnectionProfile *findProfile(const QString &descricao) const;
    // Reloads the account's profiles from the store (the list changes only when that succeeds).
    void reloadProfiles();

    void addConexoesItem(const QString &caption);
    void addJanelasItem(const QString &caption);
    bool hasJanelasItem(const QString &caption) const;
    // Renames the last "Janelas" item with this caption.
    void renameJanelasItem(const QString &caption, const QString &newCaption);
    // Drops the last "Janelas" item with this caption (a query window closed).
    void removeJanelasItem(const QString &caption);

    // The open query windows in the order of the MDI area's list.
    QList<TFQBuilder *> queryWindows() const;
    // The last open query window with exactly this caption, or null.
    TFQBuilder *findQueryWindow(const QString &caption) const;
    // A new, minimized query window, captioned and ready to connect.
    TFQBuilder *newQueryWindow(const QString &caption);
    // Restores a query window and brings it forward.
    void showQueryWindow(TFQBuilder *window);
    // The active query window, or null.
    TFQBuilder *activeQueryWindow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Quitting asks about the windows' unsaved work first.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolbar(QWidget *panel);
    void buildStatusLine();
    void logOut();
    QToolButton *addToolButton(QWidget *panel, const char *name, const QString &hint, int glyph,
                               void (TFQB::*command)());
    QMdiSubWindow *subWindowOf(TFQBuilder *window) const;

    AccountStore m_store;
    QList<ConnectionProfile> m_profiles;
    // The query window that was active when the status line's message came, if any.
    QPointer<TFQBuilder> m_activeAtMessage;
};
