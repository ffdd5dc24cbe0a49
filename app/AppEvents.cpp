/*
 * Routes exceptions that leave a command or an event handler to one handler, and ends the program
 * without waiting indefinitely for closing sessions. run and notify catch everything and call
 * raise, which drops EAbort and passes the rest on. exceptionMessage turns an exception into the
 * text for the user.
 */
#include "app/AppEvents.h"

#include "app/AppErrors.h"
#include "app/DacMessages.h"
#include "app/RetiredSessions.h"
#include "platform/dac/DacError.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace {
// A local static is built on first use, so the slot does not depend on initialisation order.
AppEvents::Handler &handlerSlot()
{
    static AppEvents::Handler handler;
    return handler;
}
} // namespace

QString exceptionMessage(const std::exception &e)
{
    if (auto *app = dynamic_cast<const EAppError *>(&e))
        return app->message();
    if (auto *dac = dynamic_cast<const dac::DacError *>(&e))
        return userMessage(*dac);
    return QString::fromUtf8(e.what());
}

QString unknownErrorMessage()
{
    return QStringLiteral("Erro Desconhecido...");
}

void AppEvents::setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}

void AppEvents::raise(std::exception_ptr error)
{
    try {
        // Rethrowing gives the stored exception its type back for the clauses below; error must
        // not be null.
        std::rethrow_exception(error);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        if (handlerSlot())
            handlerSlot()(e);
        else
            std::fprintf(stderr, "%s\n", qUtf8Printable(exceptionMessage(e)));
    } catch (...) {
        const EAppError unknown(unknownErrorMessage());
        if (handlerSlot())
            handlerSlot()(unknown);
    }
}

void AppEvents::run(const std::function<void()> &command)
{
    try {
        command();
    } catch (...) {
        raise(std::current_exception());
    }
}

LumoraApplication::LumoraApplication(int &argc, char **argv) : QApplication(argc, argv) {}

LumoraApplication::~LumoraApplication()
{
    // Sessions still closing post their last words to this object: let them finish first.
    finish(EXIT_SUCCESS);
}

int LumoraApplication::finish(int exitCode)
{
    if (!RetiredSessions::joinAll(ShutdownMs)) {
        std::fflush(nullptr);
        // _Exit runs no destructors and may leave stdio buffers unwritten, hence the flush before
        // it.
        std::_Exit(exitCode);
    }
    return exitCode;
}

bool LumoraApplication::installPortugueseQtTexts()
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = false;
    for (const char *name : {"qtbase", "qscintilla"}) {
        auto *texts = new QTranslator(this);
        if (texts->load(brazil, QString::fromLatin1(name), QStringLiteral("_"), folder) &&
            installTranslator(texts)) {
            // Only Qt's own texts decide the result; missing editor texts are not reported.
            loaded = loaded || qstrcmp(name, "qtbase") == 0;
        } else {
            delete texts;
        }
    }
    return loaded;
}

bool LumoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        AppEvents::raise(std::current_exception());
        // The event counts as not handled once its exception has been passed on.
        return false;
    }
}
