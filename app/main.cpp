#include "app/AccountStore.h"
#include "app/AppEvents.h"
#include "app/PQB.h"

int main(int argc, char *argv[])
{
    LumoraApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lumora"));
    QApplication::setApplicationName(QStringLiteral("Visual Query Builder"));

    TFQB mainWindow(AccountStoreSettings::fromConfig());
    mainWindow.showMaximized();
    return app.exec();
}
