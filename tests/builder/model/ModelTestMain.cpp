// Posted builder messages need an application object; tests deliver them with sendPostedEvents.
#include "dialects/vqRegisterDialects.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    RegisterSyntaxProviders();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
