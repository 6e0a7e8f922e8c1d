/*
 * Checks when the file change monitor runs, which folders it covers and what becomes of the events
 * it gets. The fake records the watch that was asked for, counts the starts and lets a test report
 * events or a failure itself, so no real file change is needed. The tests steer the monitor by the
 * stored settings at start, by settings changed in the session and by closing the settings dialog.
 * What stops it from watching is read from the status line.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "capture/SHChangeNotify.h"
#include "history/ItemViews.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settingsdialog/TfrmSettings.h"
#include "store/ItemTable.h"
#include "support/TestEnvironment.h"
#include "window/MainWindowFrame.h"
#include "window/TopStrip.h"
#include "quick/MainMenu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The main window's shell change monitor over the fake notifications, with one folder
// ticked, "watched/", which holds "notes.txt".
class ShellMonitorWindowTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    // File and settings are in place before the window is built, because the monitor starts along
    // with it.
    void SetUp() override
    {
        TestEnvironment::writeFile(notes(), "words");
        writeSettings({{QStringLiteral("ShellAsSource"), QStringLiteral("1")},
                       {QStringLiteral("SelectedFolders"), ticked(watched())}},
                      true);
        m_window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(m_window->createdSuccessfully());
    }

    // Writes a folder as semicolon, length, colon, path: "/a/b/" becomes ";5:/a/b/". The length
    // tells where the path ends, whatever characters it holds. The path is filled in last, so a
    // "%1" in a folder name is not taken for a place marker.
    static QString ticked(const QString &folder) { return QStringLiteral(";%1:%2").arg(folder.size()).arg(folder); }
    QString watched() const { return m_files.path() + QStringLiteral("/watched/"); }
    QString notes() const { return watched() + QStringLiteral("notes.txt"); }
    ItemTable &table() { return m_window->session().itemTable(); }
    QString status() const { return m_window->frame().topStrip()->statusLabel()->text(); }

    void closeSettingsDialog(bool shellTicked, bool ok)
    {
        // Queued first, since trigger() below does not return until the dialog is closed. The box
        // is set to a given state and not toggled, so the result does not depend on how it stood
        // before.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TfrmSettings *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QCheckBox *>(QStringLiteral("cbShell"))->setChecked(shellTicked);
            dialog->findChild<QAbstractButton *>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
        });
        m_window->frame().mainMenu()->settings()->trigger();
    }

    // Declared ahead of m_window, so the folder is removed only after the window has been
    // destroyed.
    QTemporaryDir m_files{TestEnvironment::homeFolder() + QStringLiteral("/files-XXXXXX")};
    WindowUnderTest m_window;
};

TEST_F(ShellMonitorWindowTest, TheStartWatchesTheTickedFolderAndASaveThereBecomesAnItem)
{
    ASSERT_TRUE(shellChanges.watching);
    EXPECT_EQ(shellChanges.watching->roots, QStringList{watched()});
    // The program writes to its own data folder; watching it would report those writes back to the
    // program.
    EXPECT_TRUE(shellChanges.watching->excludedFolders.contains(dataFolder()));
    EXPECT_EQ(shellChanges.watching->eventMask, ShellEvent::Create | ShellEvent::UpdateItem | ShellEvent::RenameItem);

    // The way many editors save: a temporary file is written and then renamed over the real one.
    // The item has to take the new name, not the temporary one.
    shellChanges.report(ShellEvent::RenameItem, watched() + QStringLiteral(".notes.txt.tmp"), notes());
    ASSERT_EQ(table().count(), 1);
    EXPECT_EQ(table().rows().first().caption, QStringLiteral("notes.txt"));
    EXPECT_EQ(table().rows().first().timesUsed, 1);
    EXPECT_EQ(m_window->views().focusedId(), table().rows().first().id) << "the new item is focused and previewed";

    m_window->close();
    EXPECT_FALSE(shellChanges.watching) << "the end of the program stops the monitor";
}

TEST_F(ShellMonitorWindowTest, TheCommandLineTurnsItOffAndOnAndMovesIt)
{
    HistorySession &session = m_window->session();
    const QString general = QStringLiteral("General Settings");
    // Spelled in lower case here and in mixed case further down: the setting is found either way.
    session.changeSetting(general, QStringLiteral("shellassource"), QStringLiteral("0"));
    EXPECT_FALSE(shellChanges.watching);
    // Reported although nothing is being watched, to show that an event arriving late adds no
    // item.
    shellChanges.report(ShellEvent::Create, notes());
    EXPECT_EQ(table().count(), 0);

    session.changeSetting(general, QStringLiteral("ShellAsSource"), QStringLiteral("1"));
    ASSERT_TRUE(shellChanges.watching);
    const QString other = m_files.path() + QStringLiteral("/other/");
    // A new folder list takes effect while the monitor is on: the old root is replaced, not added
    // to.
    session.changeSetting(general, QStringLiteral("SelectedFolders"), ticked(other));
    ASSERT_TRUE(shellChanges.watching);
    EXPECT_EQ(shellChanges.watching->roots, QStringList{other});
    session.changeSetting(general, QStringLiteral("SelectedFolders"), QString());
    EXPECT_EQ(shellChanges.watching->roots, QStringList{QDir::homePath()}) << "no folder ticked: everywhere";
}

TEST_F(ShellMonitorWindowTest, TheSettingsDialogRestartsItAfterOkAndCancel)
{
    // The window's own start has already been counted, so the checks work with the difference.
    const int startsBefore = shellChanges.starts;
    closeSettingsDialog(true, false);
    EXPECT_EQ(shellChanges.starts, startsBefore + 1);
    ASSERT_TRUE(shellChanges.watching);

    // Now the tick counts, because OK stores it; with Cancel the monitor comes back as the stored
    // setting says.
    closeSettingsDialog(false, true);
    EXPECT_FALSE(shellChanges.watching);
    closeSettingsDialog(true, true);
    EXPECT_TRUE(shellChanges.watching);
}

TEST_F(ShellMonitorWindowTest, WhatKeepsItFromWatchingIsToldOnTheStatusLine)
{
    // Cancel is enough to make the monitor try again, as it restarts after the dialog in either
    // case, and it leaves the settings alone.
    shellChanges.refuse = true;
    closeSettingsDialog(true, false);
    EXPECT_EQ(status(), QStringLiteral("The file-system change notifications cannot be set up."));

    shellChanges.refuse = false;
    closeSettingsDialog(true, false);
    // The fake raises the signal itself. The message has to name the limit it was given and the
    // Linux kernel setting that governs it.
    emit shellChanges.watchLimitReached(8192);
    EXPECT_TRUE(status().contains(QLatin1String("8192"))) << status().toStdString();
    EXPECT_TRUE(status().contains(QLatin1String("fs.inotify.max_user_watches")));
    // Emptied so that a repeated message would show up; the second signal must leave the line
    // blank.
    m_window->frame().topStrip()->setStatus(QString());
    emit shellChanges.watchLimitReached(8192);
    EXPECT_EQ(status(), QString()) << "told once";
}

} // namespace
