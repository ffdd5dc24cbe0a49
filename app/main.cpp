#include "app/AccountStore.h"
#include "app/AppEvents.h"
#include "app/PQB.h"
#include "dialects/vqRegisterDialects.h"

int main(int argc, char *argv[])
{
    LumoraApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lumora"));
    QApplication::setApplicationName(QStringLiteral("Visual Query Builder"));
    // The program speaks Portuguese: Qt's own buttons (Yes/No, OK/Cancel of the name box) too.
    app.installPortugueseQtTexts();
    // Dialects register in a fixed order before any window asks the registry for one.
    RegisterSyntaxProviders();

    int code;
    {
        TFQB mainWindow(AccountStoreSettings::fromConfig());
        mainWindow.showMaximized();
        code = app.exec();
    }
    // The windows are gone and their statements interrupted; the program never waits on a server.
    return LumoraApplication::finish(code);
}
