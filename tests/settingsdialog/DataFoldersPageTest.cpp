#include "SettingsDialogFixture.h"

#include "capture/StoredCopiesZipping.h"
#include "settings/SettingsKeys.h"
#include "settings/WorkingFolders.h"
#include "settingsdialog/DataFoldersPage.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

class DataFoldersPageTest : public SettingsDialogFixture
{
protected:
    DataFoldersPage &page() { return *m_dialog->findChild<DataFoldersPage *>(); }
    QListWidget *list() { return control<QListWidget>("lbFolders"); }
    QStringList listed()
    {
        QStringList items;
        for (int row = 0; row < list()->count(); ++row)
            items << list()->item(row)->text();
        return items;
    }
    QString current() { return control<QLineEdit>("txtCurrentFolder")->text(); }
    void focusRow(int row) { list()->setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }
    QString makeFolder(const QString &name)
    {
        QDir().mkpath(scratch() + name);
        return scratch() + name + QLatin1Char('/');
    }

    const QString local = folders().localDataFolder;
};

TEST_F(DataFoldersPageTest, TheLocalFolderIsAlwaysFirstAndCannotBeDeleted)
{
    const QString shared = makeFolder("shared");
    settings.write(SettingKeys::WorkingFolders, QStringList{"/somewhere/else/", shared});
    openDialog();
    EXPECT_EQ(listed(), (QStringList{local, shared}));
    EXPECT_TRUE(list()->item(0)->isSelected());
    EXPECT_EQ(list()->item(1)->toolTip(), shared);

    page().addWorkingFolder(shared.chopped(1)); // the same folder again
    page().addWorkingFolder(scratch() + "more");
    EXPECT_EQ(listed(), (QStringList{local, shared, scratch() + "more/"}));

    list()->selectAll();
    control<QAbstractButton>("btnDeleteWorkingFolder")->click();
    EXPECT_EQ(listed(), QStringList{local});

    pressOk();
    EXPECT_EQ(savedSettings().read(SettingKeys::WorkingFolders, {}), QStringList{local});
}

// Choosing the current folder: by the menu, by a double click or Enter; a folder that is
// gone is ignored, and the flag that makes the main window switch is set only by a choice.
TEST_F(DataFoldersPageTest, OnlyAnExistingFolderBecomesCurrent)
{
    const QString shared = makeFolder("shared");
    settings.write(SettingKeys::WorkingFolders, QStringList{local, scratch() + "gone/", shared});
    openDialog();
    EXPECT_EQ(current(), local);

    focusRow(1);
    page().setFocusedAsCurrentWorkingFolder();
    EXPECT_EQ(current(), local);
    EXPECT_FALSE(m_dialog->changedWorkingFolder());

    focusRow(2);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(current(), shared);
    EXPECT_TRUE(m_dialog->changedWorkingFolder());

    page().setFocusedAsImportFolder();
    EXPECT_EQ(control<QLineEdit>("txtImportFrom")->text(), shared);
}

TEST_F(DataFoldersPageTest, TheItemMenuOpensForTheFocusedItemFromTheKeyboard)
{
    const QString shared = makeFolder("shared");
    settings.write(SettingKeys::WorkingFolders, QStringList{local, shared});
    openDialog();
    focusRow(1);
    QStringList entries;
    QTimer::singleShot(0, [&entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction *action : menu->actions())
            entries << action->text();
        menu->actions().first()->trigger();
        menu->close();
    });
    page().showItemMenu();
    EXPECT_EQ(entries, (QStringList{"Set As Current Working Folder", "Set As Import From Folder"}));
    EXPECT_EQ(current(), shared);
}

// With the local data folder in use, the choice is saved with the settings; with a
// working folder in use it goes into the local settings file, and the settings in use
// (the working folder's) do not hold it.
TEST_F(DataFoldersPageTest, WithTheLocalFolderInUseTheChoiceIsSavedWithTheSettings)
{
    const QString shared = makeFolder("shared");
    settings.write(SettingKeys::WorkingFolders, QStringList{local, shared});
    openDialog();
    focusRow(1);
    page().setFocusedAsCurrentWorkingFolder();
    pressOk();
    EXPECT_EQ(savedSettings().read(SettingKeys::CurrentWorkingFolder, {}), shared);
    EXPECT_EQ(GetCurrentWorkingFolder(local), shared);
}

TEST_F(DataFoldersPageTest, WhileAWorkingFolderIsInUseTheChoiceGoesToTheLocalFile)
{
    const QString working = makeFolder("working");
    QDir().mkpath(working + "QuillonSettings");
    DataFolders inWorking = folders().switchedTo(working);
    SaveCurrentWorkingFolderLocally(local, working);
    settings.write(SettingKeys::WorkingFolders, QStringList{local, working});
    m_dialog = std::make_unique<TfrmSettings>(
        SettingsDialogContext{settings,
                              [&] { return SaveSettings(inWorking.settingsFolder, settings, protector, prompter); },
                              inWorking,
                              programPath(),
                              prompter,
                              sound,
                              [](bool) {},
                              [] { return true; },
                              {}});
    EXPECT_EQ(current(), working);
    focusRow(0);
    page().setFocusedAsCurrentWorkingFolder(); // back to the local data folder
    pressOk();

    EXPECT_EQ(GetCurrentWorkingFolder(local), local);
    SettingsStore workingSettings;
    loadSettingsInto(workingSettings, inWorking.settingsFile(), protector);
    EXPECT_EQ(workingSettings.read(SettingKeys::WorkingFolders, {}), (QStringList{local, working}));
    EXPECT_EQ(workingSettings.read(SettingKeys::CurrentWorkingFolder, QStringLiteral("unset")), "unset");
}

TEST_F(DataFoldersPageTest, TickingZipConvertsTheStoredItemsAfterTheQuestion)
{
    TestEnvironment::writeFile(local + "a.txt", "alpha");
    TestEnvironment::writeFile(local + "Folder/b.txt", "beta");

    // No: nothing changes, and the box and the setting go back.
    openDialog();
    control<QCheckBox>("cbZip")->setChecked(true);
    prompter.answers.enqueue(Prompter::Button::No);
    pressOk();
    EXPECT_EQ(prompter.questions, QStringList{"This process may take awhile, continue?"});
    EXPECT_FALSE(savedSettings().read(SettingKeys::ZipFolder));
    EXPECT_TRUE(QFileInfo(local + "a.txt").isFile());

    // Yes: every stored item is zipped, and the dialog closes.
    openDialog();
    control<QCheckBox>("cbZip")->setChecked(true);
    pressOk();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(savedSettings().read(SettingKeys::ZipFolder));
    EXPECT_TRUE(QFileInfo(local + "a.txt-File.zip").isFile());
    EXPECT_TRUE(QFileInfo(local + "Folder-Folder.zip").isFile());
    EXPECT_FALSE(QFileInfo::exists(local + "a.txt"));

    // Unticked: back to plain copies.
    openDialog();
    control<QCheckBox>("cbZip")->setChecked(false);
    pressOk();
    EXPECT_EQ(TestEnvironment::readFile(local + "Folder/b.txt"), "beta");
    EXPECT_FALSE(QFileInfo::exists(local + "a.txt-File.zip"));
}

// A conversion that failed keeps the dialog open and is offered again by the next OK,
// also from a dialog opened later, until it has finished.
TEST_F(DataFoldersPageTest, AConversionThatDidNotFinishIsFinishedByTheNextOk)
{
    TestEnvironment::writeFile(local + "a.txt", "alpha");
    QDir().mkpath(local + "b.txt-File.zip"); // a folder in the way: the zipping of b.txt fails
    TestEnvironment::writeFile(local + "b.txt", "beta");
    openDialog();
    control<QCheckBox>("cbZip")->setChecked(true);
    pressOk();
    EXPECT_NE(m_dialog->result(), QDialog::Accepted);
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors.first().contains("b.txt")) << prompter.errors.first().toStdString();
    EXPECT_EQ(UnfinishedZipConversion(local), StorageForm::Zipped);

    QDir().rmdir(local + "b.txt-File.zip");
    settings.write(SettingKeys::ZipFolder, true);
    openDialog();
    EXPECT_FALSE(control<QWidget>("lblUnfinishedConversion")->isHidden());
    pressOk();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(local + "b.txt-File.zip").isFile());
    EXPECT_FALSE(UnfinishedZipConversion(local).has_value());
}

} // namespace
