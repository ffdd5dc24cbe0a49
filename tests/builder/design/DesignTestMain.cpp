// The design widgets run on the offscreen platform unless another one is asked for.
#include "dialects/vqRegisterDialects.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    RegisterSyntaxProviders();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
