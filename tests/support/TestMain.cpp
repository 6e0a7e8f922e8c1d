#include "TestEnvironment.h"

#include "common/EmbeddedBrowserSetup.h"

#include <QApplication>
#include <gtest/gtest.h>

// Shared entry of every test program: a private home folder, then a QApplication on
// whatever platform the test's label chose (offscreen unless it needs a real X server).
int main(int argc, char **argv)
{
    TestEnvironment::isolateHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareEmbeddedBrowser();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
