#include <QCoreApplication>
#include <gtest/gtest.h>

// Qt's SQL plugins are found through the application object, and background tasks report through
// its event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
