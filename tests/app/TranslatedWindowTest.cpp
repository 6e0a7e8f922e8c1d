/*
 * Checks that the main window speaks the language from the settings, both at the start and after a
 * change in the settings dialog. The fixture writes the language setting and a small German
 * translation file, then builds and shows the window. One helper collects four texts from
 * different parts of the window, so a single comparison shows whether menu, grouping bar and table
 * header all followed.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "history/GroupByBar.h"
#include "history/ItemModel.h"
#include "history/ItemViews.h"
#include "quick/MainMenu.h"
#include "support/TranslationFiles.h"
#include "window/MainWindowFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each entry is the English text, an equals sign and the translation. Punctuation belongs to the
// key: "Group by:" is translated with its colon.
const QStringList German = {
    QStringLiteral("Exit=Beenden"),  QStringLiteral("Settings=Einstellungen"),
    QStringLiteral("Caption=Titel"), QStringLiteral("Group by:=Gruppieren nach:"),
    QStringLiteral("Search=Suchen"), QStringLiteral("Main menu=Hauptmenü"),
};

class TranslatedWindowTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    WindowUnderTest start(const QString &language)
    {
        // Setting and translation file both have to be on disk before the window is built. German
        // is written even for an English start, so that the dialog can offer it later.
        writeSettings({{QStringLiteral("Language"), language}}, true);
        {
            TranslationFolder files(settingsFolder());
            files.write(QStringLiteral("German"), German);
        }
        auto window = WindowUnderTest(programFolder(), services());
        EXPECT_TRUE(window->createdSuccessfully());
        window->show();
        return window;
    }

    static QStringList shownTexts(TfrmMain &window)
    {
        // The table's header as its view shows it, through the column filters and grouping.
        const QAbstractItemModel *table = window.views().tableView()->model();
        // The order is exit, settings, grouping label, caption header, and the expected lists must
        // keep to it.
        return {window.frame().mainMenu()->exit()->text(), window.frame().mainMenu()->settings()->text(),
                window.views().groupByBar()->findChild<QLabel *>()->text(),
                table->headerData(colCaption, Qt::Horizontal).toString()};
    }
};

TEST_F(TranslatedWindowTest, StartsInTheLanguageOfTheSettings)
{
    WindowUnderTest window = start(QStringLiteral("German"));
    EXPECT_EQ(shownTexts(*window), (QStringList{"Beenden", "Einstellungen", "Gruppieren nach:", "Titel"}));
}

TEST_F(TranslatedWindowTest, TakesTheLanguageChosenInTheSettingsDialogAfterOk)
{
    WindowUnderTest window = start(QStringLiteral("English"));
    EXPECT_EQ(shownTexts(*window), (QStringList{"Exit", "Settings", "Group by:", "Caption"}));

    // Set from inside the timer's callback; without it the test could not tell a dialog that never
    // opened from one that worked.
    bool dialogSeen = false;
    // Queued before the action is triggered, because trigger() does not return until the modal
    // dialog is closed. The callback runs in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialogSeen = true;
        auto *languages = dialog->findChild<QComboBox *>(QStringLiteral("cbLangs"));
        languages->setCurrentIndex(languages->findText(QStringLiteral("German")));
        // The dialog speaks the new language at once.
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Einstellungen"));
        // OK ends the dialog and lets trigger() below return.
        dialog->findChild<QAbstractButton *>(QStringLiteral("btnOK"))->click();
    });
    window->frame().mainMenu()->settings()->trigger();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(shownTexts(*window), (QStringList{"Beenden", "Einstellungen", "Gruppieren nach:", "Titel"}));
    // The choice must also reach the settings file, or the next start would be in English again.
    EXPECT_EQ(savedSettings().readString(QStringLiteral("General Settings"), QStringLiteral("Language"), {}),
              QStringLiteral("German"));
}

} // namespace
