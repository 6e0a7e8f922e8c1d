/*
 * Checks that clearing up after an update deletes the program's own leftover in a portable copy,
 * but nothing beside an installed program. Both layouts are built under one temporary root and
 * handed to the same function.
 */
#include "app/StartupFolders.h"
#include "store/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates an empty file, which is closed when the QFile goes out of scope. The parent folder must
// already exist.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(UpdateLeftovers, APortableCopyRemovesItsOwnAndAnInstalledProgramTouchesNothingBesideIt)
{
    QTemporaryDir root;
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // Keeps the lookup of an installed program's data inside the temporary root, away from the
    // user's real folder.
    qputenv("XDG_DATA_HOME", (root.path() + QStringLiteral("/share")).toUtf8());

    const QString portable = root.path() + QStringLiteral("/portable/");
    // The data folder beside the program is made only for the portable copy; the installed folder
    // below gets none.
    QDir().mkpath(portable + QStringLiteral("data"));
    touch(portable + QStringLiteral("newversion"));
    removeUpdateLeftovers(DataFolders::local(portable));
    EXPECT_FALSE(QFile::exists(portable + QStringLiteral("newversion")));

    // Installed: the folder holds other programs, one of which may well be called so.
    const QString installed = root.path() + QStringLiteral("/usr/bin/");
    QDir().mkpath(installed);
    touch(installed + QStringLiteral("newversion"));
    touch(installed + QStringLiteral("acu"));
    removeUpdateLeftovers(DataFolders::local(installed));
    EXPECT_TRUE(QFile::exists(installed + QStringLiteral("newversion")));
    EXPECT_TRUE(QFile::exists(installed + QStringLiteral("acu")));

    qputenv("XDG_DATA_HOME", savedDataHome);
}

} // namespace
