// Widgets need an application object; the tests run offscreen.
#include "ControlFixture.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"

#include <QApplication>
#include <gtest/gtest.h>

// Registers the syntax and metadata providers once, ahead of the tests that look them up, and sets
// the platform variable before QApplication is constructed, because Qt reads it there.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    RegisterSyntaxProviders();
    RegisterBuiltinMetadataProviders();
    RegisterScriptedProvider();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
