#include "app/AccountStore.h"
#include "app/AppEvents.h"
#include "app/PQB.h"
#include "dialects/generic/vqGenericDialects.h"

int main(int argc, char *argv[])
{
    LumoraApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lumora"));
    QApplication::setApplicationName(QStringLiteral("Visual Query Builder"));
    // Dialects register in a fixed order before any window asks the registry for one.
    RegisterGenericSyntaxProviders();

    TFQB mainWindow(AccountStoreSettings::fromConfig());
    mainWindow.showMaximized();
    return app.exec();
}
