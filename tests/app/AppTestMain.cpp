#include "app/AppEvents.h"
#include "dialects/vqRegisterDialects.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

// The tests run the real windows inside the program's own application object, so that exceptions
// reach the status line the way they do for a user.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    LumoraApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("LumoraTests"));
    QApplication::setApplicationName(QStringLiteral("Visual Query Builder"));
    // As the program does: the query windows' builders choose among the registered dialects.
    RegisterSyntaxProviders();
    ::testing::InitGoogleTest(&argc, argv);
    return LumoraApplication::finish(RUN_ALL_TESTS());
}
