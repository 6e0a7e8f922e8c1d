/*
 * Sets up a program folder, home folder and configuration folder below one temporary directory and
 * opens the settings dialog over them. A test writes to the settings store, calls openDialog(),
 * works the controls by object name, presses OK or Cancel and checks savedSettings(), which reads
 * the file and not the store in memory. Prompts, sounds and glass calls end in fakes or lists that
 * the test can inspect.
 */
#pragma once

#include "support/QtPrinting.h"

#include "capture/CaptureSound.h"
#include "platform/fake/FakeDataProtector.h"
#include "platform/fake/ScriptedPrompter.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "settingsdialog/TfrmSettings.h"
#include "store/DataFolders.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Notes each path instead of playing it, so a test needs neither a sound device nor a valid sound
// file.
class RecordingSound final : public CaptureSound
{
public:
    void PlayCaptureSound(const QString &path) override { played << path; }
    QStringList played;
};

// A portable installation in a temporary folder with its settings store, and the settings
// dialog over it. The autostart and desktop folders lie in the same temporary folder.
class SettingsDialogFixture : public ::testing::Test
{
protected:
    SettingsDialogFixture()
        : m_savedConfigHome(qgetenv("XDG_CONFIG_HOME")), m_savedHome(qgetenv("HOME")),
          m_folders(portableFolders(m_root.path() + QStringLiteral("/program/")))
    {
        QDir().mkpath(m_folders.tempFolder);
        QDir().mkpath(m_folders.versionsFolder);
        qputenv("XDG_CONFIG_HOME", (m_root.path() + QStringLiteral("/config")).toUtf8());
        qputenv("HOME", (m_root.path() + QStringLiteral("/home")).toUtf8());
    }
    ~SettingsDialogFixture() override
    {
        // The dialog goes while the environment still points to the temporary folders.
        m_dialog.reset();
        qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
        qputenv("HOME", m_savedHome);
    }

    static DataFolders portableFolders(const QString &programFolder)
    {
        QDir().mkpath(programFolder + QStringLiteral("data/"));
        return DataFolders::local(programFolder);
    }

    TfrmSettings &openDialog()
    {
        // Without this the old dialog would live on until the new one is built, as the assignment
        // replaces it only afterwards.
        m_dialog.reset();
        // Saving goes through the real SaveSettings into the temporary settings folder, so OK
        // leaves a file that savedSettings() can read.
        m_dialog = std::make_unique<TfrmSettings>(SettingsDialogContext{
            settings, [this] { return SaveSettings(m_folders.settingsFolder, settings, protector, prompter); },
            m_folders, programPath(), prompter, sound, [this](bool glass) { aeroCalls << glass; }, [] { return true; },
            shippedTranslations});
        m_dialog->show();
        return *m_dialog;
    }

    template <typename Control>
    Control *control(const char *objectName) const
    {
        // Null also means a control of another type than the one asked for; the failure is
        // recorded and the test goes on.
        auto *found = m_dialog->findChild<Control *>(QLatin1String(objectName));
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }

    void pressOk() { control<QAbstractButton>("btnOK")->click(); }
    void pressCancel() { control<QAbstractButton>("btnCancel")->click(); }

    // The settings file as the program reads it back.
    SettingsStore savedSettings()
    {
        // A new store, so that no value can come from the one the dialog worked on.
        SettingsStore store;
        loadSettingsInto(store, m_folders.settingsFile(), protector);
        return store;
    }
    bool settingsFileExists() const { return QFile::exists(m_folders.settingsFile()); }

    QString programPath() const { return m_root.path() + QStringLiteral("/program/tucklo"); }
    const DataFolders &folders() const { return m_folders; }
    QString scratch() const { return m_root.path() + QLatin1Char('/'); }

    SettingsStore settings;
    FakeDataProtector protector;
    ScriptedPrompter prompter;
    RecordingSound sound;
    QList<bool> aeroCalls;
    QString shippedTranslations; // none unless a test gives a folder

private:
    // Has to stay above m_folders, whose initial value is built from this path.
    QTemporaryDir m_root;
    QByteArray m_savedConfigHome;
    QByteArray m_savedHome;
    DataFolders m_folders;

protected:
    // Declared last and so destroyed first, as its callbacks use the members above.
    std::unique_ptr<TfrmSettings> m_dialog;
};
