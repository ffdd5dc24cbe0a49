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
    // How long the program waits at its end for the sessions of closed windows, whose statements
    // have been interrupted.
    static constexpr int ShutdownMs = 3000;

    LumoraApplication(int &argc, char **argv);
    ~LumoraApplication() override;
    bool notify(QObject *receiver, QEvent *event) override;

    // Loads Qt's own Brazilian Portuguese texts (Yes/No, OK/Cancel, the print dialog) and the
    // editor's; false when they are not installed.
    bool installPortugueseQtTexts();
    // The program's end, once its windows are gone: waits at most ShutdownMs for the retired
    // sessions; a session whose statement could not be stopped ends the process at once with
    // this exit code. Returns the code.
    static int finish(int exitCode);
};
