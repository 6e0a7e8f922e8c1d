/*
 * Ends the real main window in several ways and then reads the history back from disk, to show
 * that text typed but not yet saved is stored. SetUp leaves two edits open at once, one in the
 * preview and one in a Notes cell. The parameterised test closes the window and runs the same
 * check for each way of closing. The last test runs the session manager's commit first, where the
 * window has to stay open and go on capturing, and closes it afterwards with a signal.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/SessionEnd.h"
#include "app/TerminationSignals.h"
#include "app/TfrmMain.h"

#include "history/ItemModel.h"
#include "history/ItemViews.h"
#include "preview/PreviewPane.h"
#include "quick/MainMenu.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ContainerStore.h"
#include "support/CaseNames.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The main window with the session's end and the termination signals wired as main()
// wires them, showing the table view of two text items; the second one is being edited
// in the preview and has a Notes editor open, both with typed text not yet saved.
class ClosingCommitsTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        // The settings must lie on disk before the window is built, because the window starts its
        // session from this folder.
        writeSettings({{QStringLiteral("ActiveLevel"), QStringLiteral("1")}}, true);
        window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(window->createdSuccessfully());
        ConnectSessionEnd(*qGuiApp, termination, *window);
        window->show();
        clipboard.setText(QStringLiteral("first text"));
        clipboard.setText(QStringLiteral("draft"));
        // A capture appends its row, so the last row is the "draft" item.
        edited = window->session().itemTable().rows().constLast().id;

        QAbstractItemView *table = window->views().shownItemView();
        // Row 1 is the second text if the view keeps the order of the table; the check of the id
        // below makes sure that the right item gets edited.
        const QModelIndex row = table->model()->index(1, colCaption);
        ASSERT_EQ(row.data(ItemModel::IdRole).toLongLong(), edited);
        table->setCurrentIndex(row);
        window->frame().navigation()->entry(QStringLiteral("dxNavBar1OpenEdit"))->trigger();
        ASSERT_EQ(window->preview().editMode(), PreviewPane::EditMode::Editing);
        // The caret goes to the end of the first line, so that "draft" becomes "draft typed before
        // closing". Typing at the start would give " typed before closingdraft".
        auto *text = window->preview().findChild<QPlainTextEdit *>(QStringLiteral("mClipboardItemContent"));
        text->moveCursor(QTextCursor::Start);
        text->moveCursor(QTextCursor::EndOfLine);
        QTest::keyClicks(text, QStringLiteral(" typed before closing"));

        const QModelIndex notes = row.siblingAtColumn(colNotes);
        // The view hands out the open cell editor as the index's widget. Nothing presses Enter
        // afterwards, so the note stays in the editor and has not reached the item.
        table->edit(notes);
        auto *notesEditor = qobject_cast<QLineEdit *>(table->indexWidget(notes));
        ASSERT_TRUE(notesEditor);
        QTest::keyClicks(notesEditor, QStringLiteral("a note"));
        // If typing had closed the editor, the note would already be committed and the tests would
        // prove nothing about closing.
        ASSERT_TRUE(window->views().cellEditorOpen());
    }

    // The edited item as the history on disk holds it.
    ItemRecord editedOnDisk() const
    {
        for (const ItemRecord &row : readStoredTable(settingsFolder()).rows) {
            if (row.id == edited)
                return row;
        }
        // A missing item gives an empty record, so the comparisons of the caller fail with a
        // readable difference.
        return {};
    }

    void expectTheEditsOnDisk() const
    {
        const ItemRecord stored = editedOnDisk();
        EXPECT_EQ(stored.theContent, QStringLiteral("draft typed before closing\r\n"));
        EXPECT_EQ(stored.notes, QStringLiteral("a note"));
    }

    bool waitUntilClosed()
    {
        // Waits at most 250 times 20 ms, that is 5 seconds of waiting. qWait() also runs the event
        // loop, which a close that arrives as an event needs.
        for (int i = 0; i < 250 && window->isVisible(); ++i)
            QTest::qWait(20);
        return !window->isVisible();
    }

    // Declared before the window and therefore destroyed after it. The fakes and the installation
    // are base classes and outlive both.
    TerminationSignals termination;
    WindowUnderTest window;
    qint64 edited = 0;
};

struct CloseCase
{
    const char *name;
    // Starts the closing and may return before the window is gone; the test waits for that itself.
    // A case may ignore the window and act on the process instead, as the signal does.
    std::function<void(TfrmMain &)> close;
};

class EveryWayOfClosing : public ClosingCommitsTest, public ::testing::WithParamInterface<CloseCase>
{};

TEST_P(EveryWayOfClosing, CommitsTheOpenEditsBeforeSaving)
{
    GetParam().close(*window);

    ASSERT_TRUE(waitUntilClosed());
    expectTheEditsOnDisk();
    // The default is an empty string, so a width that is not empty shows that closing wrote the
    // window's position too.
    EXPECT_FALSE(savedSettings()
                     .readString(QStringLiteral("Application Position"), QStringLiteral("Width"), QString())
                     .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryWayOfClosing,
                         ::testing::Values(
                             // The window manager's close button: a spontaneous close event.
                             CloseCase{"closeButton", [](TfrmMain &w) { w.windowHandle()->close(); }},
                             CloseCase{"exitEntry", [](TfrmMain &w) { w.frame().mainMenu()->exit()->trigger(); }},
                             CloseCase{"terminationSignal", [](TfrmMain &) { std::raise(SIGTERM); }},
                             // The session ended: the application quits.
                             CloseCase{"applicationQuits",
                                       [](TfrmMain &) {
                                           // quit() does nothing while no event loop runs, so it
                                           // is queued for the first round of the exec() below.
                                           QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                                           QCoreApplication::exec();
                                       }}),
                         caseName);

TEST_F(ClosingCommitsTest, TheSessionManagersRequestSavesAndKeepsRunningUntilTheEnd)
{
    // Set so that a needless question at the end would show up: the last check expects none even
    // with this on.
    window->session().settings().write(SettingKeys::ConfirmExit, true);

    window->commitSessionData(); // what the session manager's commit-data request runs

    EXPECT_TRUE(window->isVisible());
    expectTheEditsOnDisk();
    // The value was changed in the running settings alone, so finding it on disk shows that the
    // commit saves the settings as well.
    EXPECT_TRUE(savedSettings().read(SettingKeys::ConfirmExit));
    // The journal is folded in: the container alone holds the edit.
    QTemporaryDir containerAlone;
    ASSERT_TRUE(QFile::copy(settingsFolder() + QStringLiteral("ClipboardContainer.stm"),
                            containerAlone.path() + QStringLiteral("/ClipboardContainer.stm")));
    // The reader gets the folder with a slash at its end, which QTemporaryDir::path() does not
    // supply.
    const QVector<ItemRecord> folded = readStoredTable(containerAlone.path() + QLatin1Char('/')).rows;
    ASSERT_EQ(folded.size(), 2);
    EXPECT_EQ(folded.last().theContent, QStringLiteral("draft typed before closing\r\n"));

    // Still capturing, and still closing at the session's real end.
    clipboard.setText(QStringLiteral("copied after the checkpoint"));
    // Two items from SetUp and the one copied just now.
    EXPECT_EQ(window->session().itemTable().count(), 3);
    std::raise(SIGTERM);
    ASSERT_TRUE(waitUntilClosed());
    EXPECT_EQ(readStoredTable(settingsFolder()).rows.size(), 3);
    EXPECT_TRUE(prompter.questions.isEmpty()) << "the end of the session asks nothing";
}

} // namespace
