#include "support/TestEnvironment.h"

#include "online/crash/ReportingApplication.h"

#include <gtest/gtest.h>

// The shared test entry with the program's own application object, so that errors thrown
// from event handlers travel the same way as in the program. Linking this main keeps the
// shared one out of this test program.
int main(int argc, char **argv)
{
    TestEnvironment::isolateHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ReportingApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
