/*
 * Points DISPLAY at a server that should not exist and checks that the X11 readers answer empty
 * instead of throwing.
 */
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11SourceApplications.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

TEST(X11WithoutServer, QueriesAnswerEmpty)
{
    const QByteArray display = qgetenv("DISPLAY");
    // Restores the variable even when the test ends early, as later tests in the process may need
    // it.
    const auto restore = qScopeGuard([&] { qputenv("DISPLAY", display); });
    qputenv("DISPLAY", ":65000");

    X11SourceApplications sources;
    EXPECT_EQ(sources.clipboardOwnerExecutable(), QString());
    EXPECT_EQ(sources.foregroundWindowCaption(), QString());
    EXPECT_FALSE(sources.runningProcesses().isEmpty()); // /proc needs no X server

    X11Clipboard clipboard;
    EXPECT_NO_THROW(clipboard.snapshot());
}

} // namespace
