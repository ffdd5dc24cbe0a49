#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// The application-wide exception event: every exception that escapes a command or the event loop
// ends in the one handler installed here (the main window shows it in its status line).
class AppEvents
{
public:
    using Handler = std::function<void(const std::exception &)>;

    // Installs the handler; an empty handler restores the default (a line on stderr).
    static void setHandler(Handler handler);

    // Passes an exception to the handler; the silent abort is dropped without an event.
    static void raise(std::exception_ptr error);

    // Runs a command and hands whatever it throws to the handler. Slots connected to widgets use it,
    // so no exception has to unwind through Qt's own frames.
    static void run(const std::function<void()> &command);
};

// The QApplication of the program: catches what escapes any event handler as a last resort.
class LumoraApplication : public QApplication
{
    Q_OBJECT
public:
    LumoraApplication(int &argc, char **argv);
    ~LumoraApplication() override;
    bool notify(QObject *receiver, QEvent *event) override;
};
