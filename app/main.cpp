#include "app/AccountStore.h"
#include "app/AppEvents.h"
#include "app/PQB.h"
#include "dialects/vqRegisterDialects.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    LumoraApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lumora"));
    QApplication::setApplicationName(QStringLiteral("Visual Query Builder"));
    // The program speaks Portuguese: Qt's own buttons (Yes/No, OK/Cancel of the name box) too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // Dialects register in a fixed order before any window asks the registry for one.
    RegisterSyntaxProviders();

    TFQB mainWindow(AccountStoreSettings::fromConfig());
    mainWindow.showMaximized();
    return app.exec();
}
