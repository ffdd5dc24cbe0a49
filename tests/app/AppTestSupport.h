#pragma once

#include "app/AccountStore.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

class TFQB;

namespace apptest {

// Runs action on the next modal dialog of type T once it is up; the dialog's own event loop is
// running by then, so the action may click its buttons. Gives up after timeoutMs.
template <class T> void onNextModal(std::function<void(T *)> action, int timeoutMs = 20000)
{
    auto *timer = new QTimer(qApp);
    auto elapsed = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, action, timeoutMs] {
        *elapsed += 10;
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        } else if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Processes events until pred holds or timeoutMs passes; returns pred's last value.
bool waitFor(const std::function<bool()> &pred, int timeoutMs = 20000);

// An SQLite account store in a folder of its own, removed with the object.
struct SqliteStore
{
    // Also makes an empty "dados.db" beside the store: the database the tests' profiles open, which
    // must exist.
    SqliteStore();
    QTemporaryDir dir;
    AccountStoreSettings settings() const;
    QString file() const;
};

// The whole sign-in road through the real dialogs: clicks the login button, answers the logout
// question when there is one, and confirms the typed login and password.
void logIn(TFQB &window, const QString &login, const QString &password);
// Registers an account on "Criar Login", then cancels the dialog (nobody is logged in afterwards).
// Returns the status text right after the registration click.
QString registerAccount(TFQB &window, const QString &login, const QString &password,
                        const QString &confirmation);
// Registers and then logs in.
void registerAndLogIn(TFQB &window, const QString &login, const QString &password);

// What "Conectar" is given in the connection dialog.
struct ProfileInput
{
    int kind = 15;
    QString server;
    QString port;
    QString database;
    QString user;
    QString password;
    QString name;
};
// Opens the connection dialog (the profile's "Conexões" item when it is stored, else the
// new-connection button), types the profile and clicks
// "Conectar". Waits until the dialog closes, the status line shows an error or the profile's open
// window has come forward; an open dialog is then cancelled with reject() so the message stays.
// Returns the final status text.
QString connectProfile(TFQB &window, const ProfileInput &input);

// Saving twice under one name keeps one saved query; a name differing only in case is another one;
// every text comes back unchanged, non-Latin characters included. Uses a fresh account of the store.
void checkSavedQueries(AccountStore &store, const QString &login);

// Two programs on one account store, each with a window on the same profile of a fresh account (its
// SQLite database given): saving under the name of another saved query of the profile asks "Sim" or
// "Não" first, names compared as the store compares them; "Não" keeps the query, the window's name and
// its "Janelas" item. A window saving again under its own name is not asked.
void checkSavingOverAnotherQuery(const AccountStoreSettings &store, const QString &login,
                                 const QString &database);

} // namespace apptest
