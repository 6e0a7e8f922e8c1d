/*
 * Opens the settings dialog through the main menu, edits its controls by object name, closes it
 * with OK or Cancel and checks what the window made of that. The dialog blocks the menu action, so
 * the edit is queued beforehand and runs inside the dialog's event loop. Results are read in three
 * places: the running window, the fake hot key service and the settings as saved. The window is
 * built but not shown by these tests.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"
#include "history/ItemModel.h"
#include "history/ItemViews.h"
#include "quick/MainMenu.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settingsdialog/TfrmSettings.h"
#include "store/ItemTable.h"
#include "window/CentrePane.h"
#include "window/MainWindowFrame.h"
#include "window/TopStrip.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The settings dialog as the main menu opens it, and what the window makes of its outcome.
class SettingsDialogWindowTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        writeSettings({}, true);
        m_window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(m_window->createdSuccessfully());
    }

    // Chooses "Settings" in the main menu; the user does `edit` in the dialog and closes it
    // with OK or Cancel.
    void useSettingsDialog(const std::function<void(TfrmSettings &)> &edit, bool ok)
    {
        // Tells apart "edited and closed" from "no dialog came up": without it a test whose edit
        // never ran could still pass on unchanged settings.
        bool seen = false;
        // Queued before the action is triggered, because trigger() returns only after the dialog
        // has closed. The zero timer fires as soon as the dialog's loop runs.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TfrmSettings *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            edit(*dialog);
            // Comes after the edit because it ends the dialog. Looked up as QAbstractButton, so
            // the exact button class does not matter.
            dialog->findChild<QAbstractButton *>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
        });
        m_window->frame().mainMenu()->settings()->trigger();
        EXPECT_TRUE(seen) << "no settings dialog was shown";
    }

    // Both the type and the object name have to match, otherwise the result is null; the callers
    // use it without a check.
    template <typename Control>
    static Control *control(TfrmSettings &dialog, const char *name)
    {
        return dialog.findChild<Control *>(QLatin1String(name));
    }

    // Looks at the top-level rows of whichever item view is shown. The id is read from the Last
    // Used cell itself, through its role. An unknown id gives a null string, which the caller's
    // pattern does not match.
    QString lastUsedText(qint64 id)
    {
        const QAbstractItemModel *model = m_window->views().shownItemView()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, colLastUsed);
            if (index.data(ItemModel::IdRole).toLongLong() == id)
                return index.data().toString();
        }
        return QString();
    }

    WindowUnderTest m_window;
};

TEST_F(SettingsDialogWindowTest, OkAppliesTheDateFormatTheHotKeyAndTheLayoutAtOnce)
{
    ItemRecord record;
    record.caption = record.theContent = QStringLiteral("a note");
    // Whole days plus a fraction: 45000 is 15 March 2023 and .5 is noon, hence the "2023-03-15
    // 12:00" expected below.
    record.lastUsed = 45000.5;
    const qint64 id = m_window->session().itemTable().append(record);
    // Nothing is held before the dialog, so the key found afterwards can only come from OK.
    EXPECT_FALSE(hotKey.held.has_value());

    useSettingsDialog(
        [](TfrmSettings &dialog) {
            control<QComboBox>(dialog, "cbDateFormat")->setCurrentText(QStringLiteral("yyyy-mm-dd"));
            control<QComboBox>(dialog, "cbHK1")->setCurrentText(QStringLiteral("CTRL"));
            control<QComboBox>(dialog, "cbHK2")->setCurrentText(QStringLiteral("ALT"));
            control<QComboBox>(dialog, "cbHK3")->setCurrentText(QStringLiteral("V"));
            control<QComboBox>(dialog, "cbLayout")->setCurrentIndex(1);
            control<QSpinBox>(dialog, "seLimitItems")->setValue(7);
        },
        true);

    // Anchored at the start only, so whatever follows the minutes is left open.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2023-03-15 12:00")).match(lastUsedText(id)).hasMatch())
        << lastUsedText(id).toStdString();
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(hotKey.held.has_value());
    EXPECT_EQ(hotKey.held->modifiers, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(hotKey.held->key, int(Qt::Key_V));
    EXPECT_EQ(m_window->frame().centre()->splitter()->orientation(), Qt::Vertical);
    // Read apart from the window's session, to show that OK also stored the values and did not
    // just apply them.
    const SettingsStore saved = savedSettings();
    EXPECT_EQ(saved.read(SettingKeys::LimitItems), 7);
    EXPECT_EQ(saved.read(SettingKeys::HotKey), QStringLiteral("CTRL+ALT+V"));
}

TEST_F(SettingsDialogWindowTest, AHotKeyAnotherProgramHoldsIsToldOnTheStatusLine)
{
    // Set before the dialog opens, since the hot key is requested when OK applies the settings.
    hotKey.heldElsewhere = true;
    useSettingsDialog(
        [](TfrmSettings &dialog) {
            // cbHK2 is left alone and is empty, so the three parts join to "CTRL" + "" + "F9" with
            // a plus between them: "CTRL++F9".
            control<QComboBox>(dialog, "cbHK1")->setCurrentText(QStringLiteral("CTRL"));
            control<QComboBox>(dialog, "cbHK3")->setCurrentText(QStringLiteral("F9"));
        },
        true);
    EXPECT_TRUE(m_window->frame().topStrip()->statusLabel()->text().contains(QStringLiteral("CTRL++F9")));
}

TEST_F(SettingsDialogWindowTest, ChoosingSettingsAgainWhileItIsOpenOpensNoSecondDialog)
{
    int dialogs = 0;
    useSettingsDialog(
        [&](TfrmSettings &) {
            // Runs while the first dialog is open, because the edit is called from inside its
            // event loop. The count of the window's TfrmSettings children must stay at one.
            m_window->frame().mainMenu()->settings()->trigger(); // from the tray menu, say
            dialogs = int(m_window->findChildren<TfrmSettings *>().size());
        },
        false);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(SettingsDialogWindowTest, CancelLeavesTheSettingsAsTheyWere)
{
    useSettingsDialog(
        [](TfrmSettings &dialog) {
            control<QComboBox>(dialog, "cbDateFormat")->setCurrentText(QStringLiteral("yyyy-mm-dd"));
            control<QSpinBox>(dialog, "seLimitItems")->setValue(7);
        },
        false);
    EXPECT_EQ(m_window->session().settings().read(SettingKeys::DateFormat), QStringLiteral("dd/mm/yyyy"));
    // The fallback has no characters, so a size of zero means that no LimitItems value was
    // written.
    EXPECT_FALSE(
        savedSettings().readString(QStringLiteral("General Settings"), QStringLiteral("LimitItems"), QString()).size());
}

} // namespace
