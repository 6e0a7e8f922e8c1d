#pragma once

#include "settings/DataFolderLock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

// Another program that holds a data folder: a child run of the same test program, in a
// test of its own that claims the folder, says so and waits to be killed.
namespace LockHolderProcess {

inline const char *const FolderVariable = "TUCKLO_LOCK_HOLDER_FOLDER";

// The child's test body: false when the test program was not started as a holder (the
// test then skips itself); otherwise holds the folder until the process is killed.
inline bool holdIfAsked()
{
    const QString folder = qEnvironmentVariable(FolderVariable);
    if (folder.isEmpty())
        return false;
    DataFolderLock lock;
    if (lock.claim(folder).has_value())
        std::abort();
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(10);
}

// Starts the holder test `testName` ("Suite.Test") of this program on folder and waits
// until it holds the folder.
inline void start(QProcess &holder, const QString &folder, const char *testName)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(FolderVariable), folder);
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=") + QString::fromLatin1(testName)});
    ASSERT_TRUE(holder.waitForStarted());
    while (!holder.readAllStandardOutput().contains("held"))
        ASSERT_TRUE(holder.waitForReadyRead(10000)) << "the other program never took the folder";
}

} // namespace LockHolderProcess
