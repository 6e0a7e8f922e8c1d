/*
 * Drives the whole settings dialog the way a user does and checks what reaches the settings file,
 * the autostart entry, the sound player and the main window's glass callback. Most tests follow
 * one path: put values into the store, open the dialog, change controls, press OK or Cancel, then
 * read the file afresh. Opening a second dialog in the same test shows what is loaded again. The
 * last tests walk over all the pages to check accessible names, the tab order and the Enter and
 * Escape keys.
 */
#include "SettingsDialogFixture.h"

#include "settings/SettingsKeys.h"
#include "settings/StartWithWindows.h"
#include "settingsdialog/CheckList.h"
#include "settingsdialog/SourcesPage.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QApplication>
#include <QSet>
#include <QTest>
#include <QToolButton>

namespace {

using TfrmSettingsTest = SettingsDialogFixture;

// Section names as they stand in the settings file.
const QString General = QStringLiteral("General Settings");
const QString Email = QStringLiteral("Email");

TEST_F(TfrmSettingsTest, TheFirstOkWritesEveryKeyTheDialogShowsWithItsDefault)
{
    // Nothing has been put into the store, so what OK writes here are the dialog's defaults.
    openDialog();
    pressOk();

    ASSERT_TRUE(settingsFileExists());
    SettingsStore saved = savedSettings();
    // The values are compared as the text in the file: a box is "0" or "1", and a hot key with
    // nothing chosen is "++".
    const QList<std::tuple<QString, QString, QString>> expected = {{General, "ClipboardAsSource", "1"},
                                                                   {General, "ShellAsSource", "0"},
                                                                   {General, "CopyText", "1"},
                                                                   {General, "HTMLStore", "0"},
                                                                   {General, "GraphicsStore", "0"},
                                                                   {General, "FileSize", "0"},
                                                                   {General, "WarnLimit", "10"},
                                                                   {General, "ClippedTextSize", "10"},
                                                                   {General, "PlaySound", "0"},
                                                                   {General, "SoundFile", ""},
                                                                   {General, "DoubleClickOption", "0"},
                                                                   {General, "LimitItems", "0"},
                                                                   {General, "FileVersionsToKeep", "1"},
                                                                   {General, "Aero", "1"},
                                                                   {General, "UserName", ""},
                                                                   {General, "Layout", "0"},
                                                                   {General, "ZipFolder", "0"},
                                                                   {General, "HotKey", "++"},
                                                                   {General, "LastUsedCount", "10"},
                                                                   {General, "DateFormat", "dd/mm/yyyy"},
                                                                   {General, "TimeFormat", "hh:nn"},
                                                                   {General, "StartWizard", "1"},
                                                                   {General, "SidebarTransparency", "200"},
                                                                   {General, "ConfirmDelete", "1"},
                                                                   {General, "CheckVersionStartup", "0"},
                                                                   {General, "AppsNotToStore", ""},
                                                                   {General, "FoldersList", ""},
                                                                   {General, "SelectedFolders", ""},
                                                                   {Email, "Name", ""},
                                                                   {Email, "Port", "25"},
                                                                   {Email, "SSL", "0"},
                                                                   {Email, "Pass", ""}};
    for (const auto &[section, key, value] : expected) {
        // The fallback text separates a key that is absent from one that is stored empty, such as
        // SoundFile.
        EXPECT_EQ(saved.readString(section, key, QStringLiteral("<missing>")), value) << key.toStdString();
    }
    // The offered extensions are stored, all ticked.
    EXPECT_EQ(saved.read(SettingKeys::ExtensionsList).size(), 41);
    EXPECT_EQ(saved.read(SettingKeys::SelectedExtensions), saved.read(SettingKeys::ExtensionsList));
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
}

TEST_F(TfrmSettingsTest, StoredValuesComeBackUnchangedThroughTheDialog)
{
    // Where a key is also in the table of defaults above, its value here is a different one, so a
    // control that is not loaded from its setting shows up as a failure. Port 587 together with
    // SSL also shows that loading the box does not put 465 in its place. In SelectedExtensions
    // each ticked text follows its length: "3:.md" and "4:.txt", while the unticked .log is left
    // out.
    const QList<std::tuple<QString, QString, QString>> stored = {{General, "ClipboardAsSource", "0"},
                                                                 {General, "ShellAsSource", "1"},
                                                                 {General, "CopyText", "0"},
                                                                 {General, "CopyEmails", "0"},
                                                                 {General, "CopyURLs", "0"},
                                                                 {General, "CopyHTML", "0"},
                                                                 {General, "HTMLStore", "2"},
                                                                 {General, "CopyRTF", "0"},
                                                                 {General, "CopyGraphics", "0"},
                                                                 {General, "GraphicsStore", "1"},
                                                                 {General, "CopyFiles", "0"},
                                                                 {General, "CopyFolders", "0"},
                                                                 {General, "FileSize", "300"},
                                                                 {General, "FolderSize", "4000"},
                                                                 {General, "WarnLimit", "55"},
                                                                 {General, "ClippedTextSize", "14"},
                                                                 {General, "AppsNotToStore", "gimp,\"my editor\""},
                                                                 {General, "DoubleClickOption", "1"},
                                                                 {General, "LimitItems", "250"},
                                                                 {General, "LimitKB", "1024"},
                                                                 {General, "OlderThanDays", "30"},
                                                                 {General, "FileVersionsToKeep", "7"},
                                                                 {General, "Aero", "0"},
                                                                 {General, "UserName", "Ann Lee"},
                                                                 {General, "Layout", "1"},
                                                                 {General, "HotKey", "CTRL+ALT+F5"},
                                                                 {General, "LastUsed", "0"},
                                                                 {General, "MostUsed", "0"},
                                                                 {General, "Favorites", "0"},
                                                                 {General, "LastUsedCount", "4"},
                                                                 {General, "MostUsedCount", "6"},
                                                                 {General, "DateFormat", "yyyy-mm-dd"},
                                                                 {General, "TimeFormat", "h:nn ampm"},
                                                                 {General, "StartWizard", "0"},
                                                                 {General, "StartMinimize", "1"},
                                                                 {General, "ConfirmExit", "1"},
                                                                 {General, "ShowSidebar", "1"},
                                                                 {General, "MinimizeX", "1"},
                                                                 {General, "SidebarTransparency", "90"},
                                                                 {General, "SidebarShowIcons", "0"},
                                                                 {General, "ShowTaskbarEntry", "1"},
                                                                 {General, "ShowProgressPopup", "0"},
                                                                 {General, "ConfirmDelete", "0"},
                                                                 {General, "CheckVersionStartup", "1"},
                                                                 {General, "ExtensionsList", ".log,.md,.txt"},
                                                                 {General, "SelectedExtensions", ";3:.md4:.txt"},
                                                                 {Email, "Name", "Ann"},
                                                                 {Email, "Email", "ann@example.org"},
                                                                 {Email, "Pass", "s3cret"},
                                                                 {Email, "Server", "mail.example.org"},
                                                                 {Email, "Port", "587"},
                                                                 {Email, "SSL", "1"}};
    for (const auto &[section, key, value] : stored)
        settings.writeString(section, key, value);

    openDialog();
    pressOk();

    SettingsStore saved = savedSettings();
    for (const auto &[section, key, value] : stored)
        EXPECT_EQ(saved.readString(section, key, QStringLiteral("<missing>")), value) << key.toStdString();
    QStringList lines; // the password never lies in the file as it was typed
    // Reads the raw lines, without the protector that savedSettings() uses. The loop above has
    // shown that the password can be read back; this shows that it is not stored as plain text.
    LoadSettingsFile(folders().settingsFile(), lines);
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("s3cret")));
}

TEST_F(TfrmSettingsTest, CancelWritesNothingAndOkWritesWhatWasChanged)
{
    // Only in the store, not in a file, so that the file's absence after Cancel proves that
    // nothing was written.
    settings.write(SettingKeys::LimitItems, 100);
    openDialog();
    control<QSpinBox>("seLimitItems")->setValue(500);
    control<QCheckBox>("cbConfirmExit")->setChecked(true);
    pressCancel();
    // Cancel has to leave the store in memory alone too, as the program goes on using it.
    EXPECT_EQ(settings.read(SettingKeys::LimitItems), 100);
    EXPECT_FALSE(settings.read(SettingKeys::ConfirmExit));
    EXPECT_FALSE(settingsFileExists());

    openDialog();
    // Set again, because the new dialog starts from the stored 100 and not from the cancelled 500.
    control<QSpinBox>("seLimitItems")->setValue(500);
    control<QComboBox>("cbDateFormat")->setCurrentText(QStringLiteral("mm/dd/yyyy"));
    pressOk();
    EXPECT_EQ(savedSettings().read(SettingKeys::LimitItems), 500);
    EXPECT_EQ(savedSettings().read(SettingKeys::DateFormat), QStringLiteral("mm/dd/yyyy"));
    // The choice can still be asked of the dialog after OK has closed it.
    EXPECT_EQ(m_dialog->dateFormat(), QStringLiteral("mm/dd/yyyy"));
}

TEST_F(TfrmSettingsTest, NumberFieldsKeepToTheirRanges)
{
    struct Range
    {
        const char *field;
        int minimum;
        int maximum;
    };
    // Field name, lowest and highest value. The lower bounds differ: a limit may be 0, while the
    // counts and the file versions start at 1.
    const Range ranges[] = {{"seLimitItems", 0, 999999999},    {"seLimitKB", 0, 999999999},
                            {"seOlderThanDays", 0, 999999999}, {"seFileSize", 0, 999999999},
                            {"seFolderSize", 0, 999999999},    {"seFileVersions", 1, 50},
                            {"seClippedTextSize", 6, 76},      {"seLastUsedCount", 1, 25},
                            {"seMostUsedCount", 1, 25},        {"seSidebarTransparency", 0, 255}};
    openDialog();
    for (const Range &range : ranges) {
        auto *field = control<QSpinBox>(range.field);
        EXPECT_EQ(field->minimum(), range.minimum) << range.field;
        EXPECT_EQ(field->maximum(), range.maximum) << range.field;
    }
    // Limits that are no number ranges: the length of the name, and a password that is hidden
    // while it is typed.
    EXPECT_EQ(control<QLineEdit>("txtYourName")->maxLength(), 25);
    EXPECT_EQ(control<QLineEdit>("txtPassword")->echoMode(), QLineEdit::Password);
}

TEST_F(TfrmSettingsTest, TheHotKeyListsNeverHoldAModifierTwiceNorAKeyAlone)
{
    settings.write(SettingKeys::HotKey, QStringLiteral("CTRL+ALT+F5"));
    TfrmSettings &dialog = openDialog();
    auto *first = control<QComboBox>("cbHK1");
    auto *second = control<QComboBox>("cbHK2");
    auto *key = control<QComboBox>("cbHK3");
    EXPECT_EQ(first->currentText(), QStringLiteral("CTRL"));
    EXPECT_EQ(second->currentText(), QStringLiteral("ALT"));
    EXPECT_EQ(key->currentText(), QStringLiteral("F5"));
    // Filling the lists from the setting must not count as a change by the user.
    EXPECT_FALSE(dialog.changeHotKey());

    // The rules run at once on the change: CTRL, CTRL, F5 becomes CTRL, nothing, F5.
    second->setCurrentText(QStringLiteral("CTRL"));
    EXPECT_EQ(second->currentText(), QString());
    EXPECT_TRUE(dialog.changeHotKey());
    // Entry 0 is the empty one. With it the last modifier is gone, so F5 is dropped as well and
    // all three lists are empty.
    first->setCurrentIndex(0);
    EXPECT_EQ(key->currentText(), QString());
    pressOk();
    EXPECT_EQ(savedSettings().read(SettingKeys::HotKey), QStringLiteral("++"));
}

TEST_F(TfrmSettingsTest, UntickingShellChangesDisablesTheSourcesButKeepsTheirTicks)
{
    // Loaded as ticked, so that unticking the box below is a real change.
    settings.write(SettingKeys::ShellAsSource, true);
    settings.writeString(General, QStringLiteral("ExtensionsList"), QStringLiteral(".txt,.xml"));
    // The stored form of one ticked entry: ".xml" has 4 characters, so it is written as "4:.xml".
    // .txt is listed but not ticked.
    settings.writeString(General, QStringLiteral("SelectedExtensions"), QStringLiteral(";4:.xml"));
    openDialog();
    control<QCheckBox>("cbShell")->setChecked(false);
    // Both groups are greyed out as a whole, and with them the lists of extensions and folders.
    for (const char *name : {"gbExtensions", "gbFolders"})
        EXPECT_FALSE(control<QGroupBox>(name)->isEnabled()) << name;
    EXPECT_FALSE(control<QLineEdit>("beNewExtension")->isEnabled());
    pressOk();
    // OK reads the ticks from the disabled list too; otherwise switching the source off once would
    // lose the user's selection.
    EXPECT_EQ(savedSettings().readString(General, QStringLiteral("SelectedExtensions"), QString()),
              QStringLiteral(";4:.xml"));
    EXPECT_FALSE(savedSettings().read(SettingKeys::ShellAsSource));
}

TEST_F(TfrmSettingsTest, TypedExtensionsAreAddedOnceLowerCaseWithTheirDotAndInOrder)
{
    openDialog();
    auto *field = control<QLineEdit>("beNewExtension");
    auto *add = control<QToolButton>("btnAddExtension");
    CheckList *extensions = m_dialog->sourcesPage().extensions();
    // Shell changes are off by default, and the field and its button could not be used without
    // this tick.
    control<QCheckBox>("cbShell")->setChecked(true);
    // The group is enabled now, but there is no text to add yet.
    EXPECT_FALSE(add->isEnabled());

    field->setText(QStringLiteral("TXT"));
    add->click();
    // "TXT" is taken as ".txt", which is one of the 41 offered extensions, so the count stays.
    EXPECT_EQ(extensions->count(), 41);
    EXPECT_EQ(field->text(), QStringLiteral("TXT")); // listed already: the text stays

    field->setText(QStringLiteral("log"));
    field->setFocus();
    // Enter in the field must add the text and not press OK, which would close the dialog.
    QTest::keyClick(field, Qt::Key_Return); // adds, and the dialog stays open
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    const QStringList texts = extensions->texts();
    ASSERT_TRUE(texts.contains(QStringLiteral(".log")));
    // A new extension arrives ticked, so it counts without a further step.
    EXPECT_TRUE(extensions->tickedTexts().contains(QStringLiteral(".log")));
    // The list has to match a plain sort of its texts, so .log must go to its place and not to the
    // end.
    QStringList sorted = texts;
    sorted.sort();
    EXPECT_EQ(texts, sorted);

    // Not usable as an extension and therefore not added: the count stays at 42, the 41 offered
    // and .log.
    field->setText(QStringLiteral("../x"));
    add->click();
    EXPECT_EQ(extensions->count(), 42);
}

TEST_F(TfrmSettingsTest, TheProgramsOwnFoldersAreNeverWatched)
{
    openDialog();
    SourcesPage &sources = m_dialog->sourcesPage();
    // Each of the four folders the program writes to itself is tried on its own.
    for (const QString &own :
         {folders().dataFolder, folders().settingsFolder, folders().versionsFolder, folders().tempFolder})
        sources.addWatchedFolder(own);
    sources.addWatchedFolder(scratch() + QStringLiteral("no-such-folder"));
    EXPECT_EQ(sources.watchedFolders()->count(), 0);
    // The folders are turned down without a message to the user.
    EXPECT_TRUE(prompter.messages.isEmpty());

    // Has to exist, since a missing folder has just been turned down.
    QDir().mkpath(scratch() + QStringLiteral("projects"));
    sources.addWatchedFolder(scratch() + QStringLiteral("projects"));
    // The same folder with its closing "/" makes no second entry; the list and the file hold the
    // form with "/".
    sources.addWatchedFolder(scratch() + QStringLiteral("projects/"));
    EXPECT_EQ(sources.watchedFolders()->tickedTexts(), QStringList{scratch() + QStringLiteral("projects/")});
    pressOk();
    EXPECT_EQ(savedSettings().read(SettingKeys::FoldersList), QStringList{scratch() + QStringLiteral("projects/")});
}

TEST_F(TfrmSettingsTest, StartAtLogInIsWrittenOnOkAndShownAtTheNextOpening)
{
    openDialog();
    // The temporary configuration folder is new, so there is no entry to find yet.
    EXPECT_FALSE(control<QCheckBox>("cbStartup")->isChecked());
    control<QCheckBox>("cbStartup")->setChecked(true);
    pressOk();
    // Stops here if there is no entry, as the lines below read it.
    ASSERT_TRUE(QFile::exists(autostartEntryPath()));
    QFile entry(autostartEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The entry has to name this program's path, or another copy would be started at log-in.
    EXPECT_TRUE(entry.readAll().contains(programPath().toUtf8()));

    // The new dialog has to find the tick in the entry written by the OK before.
    openDialog();
    EXPECT_TRUE(control<QCheckBox>("cbStartup")->isChecked());
    control<QCheckBox>("cbStartup")->setChecked(false);
    pressOk();
    // Unticking removes the file itself, so nothing is left that could start the program.
    EXPECT_FALSE(QFile::exists(autostartEntryPath()));
}

TEST_F(TfrmSettingsTest, AnEntryThatStartsAnotherCopyStaysUnlessTheUserTicksTheBox)
{
    // Prepares an entry for a program at another path. With the two flags the other way round, as
    // below, the same function tells whether the entry starts the given path.
    StartWithWindows(true, false, scratch() + QStringLiteral("elsewhere/tucklo"), prompter);
    openDialog();
    // The box speaks only for this copy of the program, so an entry for another path shows as
    // unticked.
    EXPECT_FALSE(control<QCheckBox>("cbStartup")->isChecked());
    pressOk(); // OK for other settings keeps the other copy's entry
    EXPECT_TRUE(StartWithWindows(false, true, scratch() + QStringLiteral("elsewhere/tucklo"), prompter));

    openDialog();
    // This time the tick is the user's own choice, so the entry is taken over and starts this
    // path.
    control<QCheckBox>("cbStartup")->setChecked(true);
    pressOk();
    EXPECT_TRUE(StartWithWindows(false, true, programPath(), prompter));
}

TEST_F(TfrmSettingsTest, ASoundFileThatIsGoneIsNotOffered)
{
    settings.write(SettingKeys::PlaySound, true);
    // Only the settings name this file; it is never created.
    settings.write(SettingKeys::SoundFile, QStringLiteral("gone.wav"));
    openDialog();
    // The stored choice is true, yet the dialog shows it as off, since there is nothing to play.
    EXPECT_FALSE(control<QCheckBox>("cbPlaySound")->isChecked());
    EXPECT_TRUE(control<QLineEdit>("beSoundFile")->text().isEmpty());
    EXPECT_FALSE(control<QToolButton>("btnPlaySound")->isEnabled());
    pressOk();
    // OK writes what the dialog shows, so the name of the missing file and the choice to play it
    // leave the settings as well.
    EXPECT_EQ(savedSettings().read(SettingKeys::SoundFile), QString());
    EXPECT_FALSE(savedSettings().read(SettingKeys::PlaySound));
}

TEST_F(TfrmSettingsTest, APresentSoundIsPlayedFromTheSettingsFolder)
{
    QDir().mkpath(folders().settingsFolder);
    QFile file(folders().settingsFolder + QStringLiteral("ding.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty file will do: the dialog looks for the file, and RecordingSound only notes the
    // path.
    file.close();
    settings.write(SettingKeys::PlaySound, true);
    settings.write(SettingKeys::SoundFile, QStringLiteral("ding.wav"));
    openDialog();
    EXPECT_TRUE(control<QCheckBox>("cbPlaySound")->isChecked());
    control<QToolButton>("btnPlaySound")->click();
    // The setting holds the bare name; the player has to get the full path in the settings folder.
    EXPECT_EQ(sound.played, QStringList{folders().settingsFolder + QStringLiteral("ding.wav")});
}

TEST_F(TfrmSettingsTest, AFailedWriteIsToldTheRestIsSavedAndTheDialogStaysOpen)
{
    // The sound cannot be copied in: a folder holds its name in the settings folder.
    QDir().mkpath(folders().settingsFolder + QStringLiteral("ding.mp3"));
    QDir().mkpath(scratch() + QStringLiteral("music"));
    QFile file(scratch() + QStringLiteral("music/ding.mp3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    openDialog();
    control<QCheckBox>("cbPlaySound")->setChecked(true);
    // A full path outside the settings folder, so OK has to copy the file in and meets the folder
    // of the same name.
    control<QLineEdit>("beSoundFile")->setText(scratch() + QStringLiteral("music/ding.mp3"));
    // A setting that has nothing to do with the sound, to show that the failed copy does not hold
    // up the others.
    control<QSpinBox>("seLimitItems")->setValue(321);
    pressOk();

    EXPECT_TRUE(m_dialog->isVisible());
    // One failure is told once; the dialog stays so that the user can choose another file.
    EXPECT_EQ(prompter.errors.size(), 1);
    EXPECT_EQ(savedSettings().read(SettingKeys::LimitItems), 321);
}

TEST_F(TfrmSettingsTest, OkTellsTheWindowTheGlassChoice)
{
    openDialog();
    // The box is ticked by default, so false can only come from this change.
    control<QCheckBox>("cbAero")->setChecked(false);
    pressOk();
    // The whole list is compared, so a second call would fail the test as well.
    EXPECT_EQ(aeroCalls, QList<bool>{false});
}

TEST_F(TfrmSettingsTest, EveryPageHasItsEntryAndEveryControlOnItANameAndAPlaceInTheTabOrder)
{
    TfrmSettings &dialog = openDialog();
    auto *navigation = control<QListWidget>("nbCategories");
    auto *pages = control<QStackedWidget>("pcPages");
    // The order is that of the page numbers: showPage(2) elsewhere means "Data Folders" and
    // showPage(7) "Integrity".
    const QStringList titles{"Personalization", "Clipboard",   "Data Folders", "Translations",
                             "Email/Facebook",  "Application", "Sources",      "Integrity"};
    // Must hold before the loop, which asks for an item in each of these rows.
    ASSERT_EQ(navigation->count(), titles.size());
    control<QCheckBox>("cbShell")->setChecked(true); // the Sources groups take part too
    for (int row = 0; row < titles.size(); ++row) {
        EXPECT_EQ(navigation->item(row)->text(), titles[row]);
        // Choosing a row has to bring up the page with the same number.
        navigation->setCurrentRow(row);
        QWidget *page = pages->currentWidget();
        EXPECT_EQ(pages->currentIndex(), row);
        for (QWidget *widget : page->findChildren<QWidget *>()) {
            // Left out is what Tab does not stop at: hidden or disabled widgets, those without tab
            // focus, and those that pass their focus on to another widget. isVisibleTo() asks
            // about visibility relative to the dialog.
            if (!widget->isVisibleTo(&dialog) || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus)
                || widget->focusProxy())
                continue;
            // The name is read through the accessibility interface, as a screen reader gets it, so
            // a label tied to the control counts as well.
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(accessible, nullptr);
            EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
                << titles[row].toStdString() << ": " << widget->metaObject()->className() << " "
                << widget->objectName().toStdString();
        }
    }
}

TEST_F(TfrmSettingsTest, TabReachesEveryControlOfEveryPage)
{
    TfrmSettings &dialog = openDialog();
    dialog.activateWindow();
    // Only an active window has a focus widget; without one the loop below would end at once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto *navigation = control<QListWidget>("nbCategories");
    auto *pages = control<QStackedWidget>("pcPages");
    // Enables the groups on the Sources page, whose controls would otherwise be left out of the
    // check.
    control<QCheckBox>("cbShell")->setChecked(true);
    for (int row = 0; row < navigation->count(); ++row) {
        navigation->setFocus();
        // Home goes to the first row, and Down moves on from the row of the round before, so the
        // pages are chosen by keyboard alone.
        QTest::keyClick(navigation, row == 0 ? Qt::Key_Home : Qt::Key_Down);
        ASSERT_EQ(pages->currentIndex(), row);
        QSet<QWidget *> reached;
        // The limit of 120 steps ends the round if the focus is caught somewhere and never comes
        // back to the list.
        for (int step = 0; step < 120 && QApplication::focusWidget() != nullptr; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
            // Back at the list of pages, the focus has gone full circle and each stop on the way
            // is in the set.
            if (QApplication::focusWidget() == navigation)
                break;
        }
        for (QWidget *widget : pages->currentWidget()->findChildren<QWidget *>()) {
            // The same choice of widgets as in the test of the names, so what is left out there is
            // not expected here.
            if (widget->isVisibleTo(&dialog) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
                && !widget->focusProxy())
                EXPECT_TRUE(reached.contains(widget)) << row << " " << widget->objectName().toStdString();
        }
    }
}

TEST_F(TfrmSettingsTest, EscapeCancelsAndEnterIsOk)
{
    openDialog();
    control<QSpinBox>("seLimitItems")->setValue(42);
    // Sent to the dialog itself; the 42 is dropped and no file is written, just as with Cancel.
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(settingsFileExists());

    openDialog();
    QCheckBox *box = control<QCheckBox>("cbAero");
    // The focus is on a check box, which does not use Return itself, so the key has to reach the
    // dialog and act as OK.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    // The first dialog left no file behind, so this one comes from the Enter key.
    EXPECT_TRUE(settingsFileExists());
}

} // namespace
