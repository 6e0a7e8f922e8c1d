/*
 * Checks that a clipboard capture does not disturb a main window that is in use. The tests build a
 * window over a portable installation, bring it into some state (an open editor, a selection, a
 * hidden window) and then set something on the faked clipboard. The capture has finished when that
 * call returns, so the checks follow it directly. The shared fixture makes the window and looks up
 * cells, editors and navigation entries. Two parameterised fixtures derive from it, one for open
 * edits and one for the question about large files.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"

#include "history/ItemModel.h"
#include "history/ItemViews.h"
#include "preview/PreviewPane.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ContainerStore.h"
#include "support/CaseNames.h"
#include "support/TestEnvironment.h"
#include "support/ViewSelection.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

constexpr int TableLevel = 1;
constexpr int CardLevel = 2;

// The main window of a portable installation holding a few text items, with the clipboard
// faked: a text set on it is one capture pass, as a copy in another program would be.
class CaptureBesideEditsTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    // The settings are written before the window is constructed, so it starts at the wanted level.
    // ConfirmDelete is 0 so that a test can press Delete without queueing an answer.
    void createWindow(int activeLevel, const QStringList &captions)
    {
        writeSettings({{QStringLiteral("ActiveLevel"), QString::number(activeLevel)},
                       {QStringLiteral("ConfirmDelete"), QStringLiteral("0")}},
                      true);
        window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(window->createdSuccessfully());
        window->show();
        for (const QString &caption : captions) {
            clock.advanceSecs(60);
            clipboard.setText(caption);
            // Relies on the capture being complete and its row being last in the table, so ids[n]
            // belongs to captions[n]. This holds only while each caption makes a new row, so
            // captions must differ.
            ids << window->session().itemTable().rows().constLast().id;
        }
        QApplication::processEvents();
    }

    // The id must be in the table, because the lookup result is dereferenced without a check.
    const ItemRecord &item(qint64 id) { return *window->session().itemTable().findById(id); }
    QAbstractItemView *view() { return window->views().shownItemView(); }
    // Searches the shown view's own model by id, since a row number there need not follow the
    // order of capture. Gives an invalid index when the item is not shown.
    QModelIndex cellOf(qint64 id, int column)
    {
        QAbstractItemModel *model = view()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            if (index.data(ItemModel::IdRole).toLongLong() == id)
                return index;
        }
        return {};
    }
    void focus(qint64 id)
    {
        // Makes the item current and its row the only selected one, so any wider selection has to
        // be made after this call.
        view()->selectionModel()->setCurrentIndex(cellOf(id, colCaption),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
    }
    QAction *entry(const char *name) { return window->frame().navigation()->entry(QLatin1String(name)); }
    QPlainTextEdit *textView()
    {
        return window->preview().findChild<QPlainTextEdit *>(QStringLiteral("mClipboardItemContent"));
    }
    QPushButton *saveChanges() { return window->preview().findChild<QPushButton *>(QStringLiteral("btnSaveChanges")); }
    // Types at the end of the editor's first line.
    void typeAfterFirstLine(QWidget *editor, const QString &text)
    {
        // The line's end matters because stored text ends in a line break: with "beta words" the
        // end of the document would be on the empty line below. Any other editor gets the keys
        // where its cursor already stands.
        if (auto *plain = qobject_cast<QPlainTextEdit *>(editor)) {
            plain->moveCursor(QTextCursor::Start);
            plain->moveCursor(QTextCursor::EndOfLine);
        }
        QTest::keyClicks(editor, text);
    }

    // Empty until createWindow() assigns it. As a member of the fixture it is destroyed before the
    // base classes that supply its services and folder.
    WindowUnderTest window;
    QList<qint64> ids;
};

// ---- A capture beside an edit -------------------------------------------------------

enum class EditUnderWay { PreviewEdit, AddedText, GroupCell, NotesCell };
// Where the copy comes from: set directly on the faked clipboard, or made with a real key press in
// the open editor.
enum class Copy { Elsewhere, CtrlCInTheEditor };

struct EditCase
{
    const char *name;
    int activeLevel;
    EditUnderWay edit;
    Copy copy = Copy::Elsewhere;
};

class CaptureBesideAnEdit : public CaptureBesideEditsTest, public ::testing::WithParamInterface<EditCase>
{
protected:
    // Opens the edit on the second item (neither the newest nor the first row) and types
    // into it; returns the editor.
    QWidget *openEdit(EditUnderWay edit, qint64 id)
    {
        // The navigation entries triggered below name no item, so the focus has to be set first.
        focus(id);
        switch (edit) {
        case EditUnderWay::PreviewEdit:
            entry("dxNavBar1OpenEdit")->trigger();
            // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function
            // that returns void.
            EXPECT_EQ(window->preview().editMode(), PreviewPane::EditMode::Editing);
            return textView();
        case EditUnderWay::AddedText:
            entry("dxNavBar1AddText")->trigger();
            EXPECT_EQ(window->preview().editMode(), PreviewPane::EditMode::Adding);
            return textView();
        case EditUnderWay::GroupCell:
        case EditUnderWay::NotesCell: {
            const QModelIndex cell = cellOf(id, edit == EditUnderWay::GroupCell ? colGroup : colNotes);
            view()->edit(cell);
            QWidget *editor = view()->indexWidget(cell);
            // The combo box's inner line edit receives the typing, and it is also a type that
            // editorText() can read.
            if (auto *combo = qobject_cast<QComboBox *>(editor))
                return combo->lineEdit();
            return editor;
        }
        }
        return nullptr;
    }

    // An unknown or null editor gives an empty string, which then fails the test's check for the
    // typed words.
    QString editorText(QWidget *editor)
    {
        if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
            return plain->toPlainText();
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            return line->text();
        return {};
    }

    // The copy that makes the capture pass run while the edit is open.
    void copy(Copy how, QWidget *editor)
    {
        if (how == Copy::Elsewhere) {
            clipboard.setText(QStringLiteral("copied elsewhere"));
            return;
        }
        // Ctrl+C on a selected word of the editor; the desktop then announces the change
        // of the clipboard to the program like any other.
        auto *plain = qobject_cast<QPlainTextEdit *>(editor);
        // A failure here leaves only copy(), not the test that called it. Ctrl+C cases therefore
        // need an edit made in a plain text editor.
        ASSERT_TRUE(plain);
        plain->moveCursor(QTextCursor::Start);
        // Selects only the first word, "beta" of "beta words typed". That differs from every
        // stored text, so it is captured as a new item and not as a duplicate.
        plain->moveCursor(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        QTest::keyClick(plain, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        ASSERT_FALSE(copied.isEmpty());
        clipboard.setText(copied);
    }
};

TEST_P(CaptureBesideAnEdit, KeepsTheEditorItsTextAndItsItem)
{
    const EditCase &c = GetParam();
    createWindow(c.activeLevel,
                 {QStringLiteral("alpha words"), QStringLiteral("beta words"), QStringLiteral("gamma words")});
    const qint64 edited = ids[1];
    // A card shows (and so edits) only the Group and Notes rows that hold something.
    ItemRecord before = item(edited);
    before.group = QStringLiteral("kept group");
    before.notes = QStringLiteral("kept note");
    // The same record is kept as the expected state for the comparisons after the capture.
    window->session().itemTable().post(before);
    QWidget *editor = openEdit(c.edit, edited);
    ASSERT_TRUE(editor);
    const bool inPreview = c.edit == EditUnderWay::PreviewEdit || c.edit == EditUnderWay::AddedText;
    typeAfterFirstLine(editor, QStringLiteral(" typed"));
    const QString typed = editorText(editor);
    ASSERT_TRUE(typed.contains(QStringLiteral(" typed")));

    copy(c.copy, editor);

    // The capture kept its item and the views count it ...
    ASSERT_EQ(window->session().itemTable().count(), 4);
    // Three captions and the one copy make four.
    EXPECT_EQ(view()->model()->rowCount(), 4);
    // ... and left the editor with its text, its item and the focus where they were.
    if (inPreview) {
        EXPECT_NE(window->preview().editMode(), PreviewPane::EditMode::None);
        EXPECT_FALSE(textView()->isReadOnly());
        EXPECT_TRUE(saveChanges()->isVisible());
        EXPECT_EQ(textView()->toPlainText(), typed);
    } else {
        // Fatal, because the editor pointer must not be read once the view has closed its editor.
        ASSERT_TRUE(window->views().cellEditorOpen());
        EXPECT_EQ(editorText(editor), typed);
    }
    if (c.edit == EditUnderWay::PreviewEdit) {
        // If the preview had moved to the captured item, saving would put the typed text into the
        // wrong one.
        EXPECT_EQ(window->preview().shownItemId(), edited);
    }
    // This holds for the cards too, although without an open edit they move the focus to the
    // newest item.
    EXPECT_EQ(window->views().focusedId(), edited);
    // Nothing typed may reach the table before the edit is finished.
    EXPECT_EQ(item(edited).theContent, before.theContent);
    EXPECT_EQ(item(edited).group, before.group);
    EXPECT_EQ(item(edited).notes, before.notes);

    // Finishing the edit keeps what was typed.
    if (inPreview)
        QTest::mouseClick(saveChanges(), Qt::LeftButton);
    else
        QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // a cell editor commits once the key is handled
    switch (c.edit) {
    case EditUnderWay::PreviewEdit:
        EXPECT_EQ(item(edited).theContent, QStringLiteral("beta words typed\r\n"));
        break;
    case EditUnderWay::AddedText:
        // Three captions, the copy and the added text make five. The text typed was " typed", and
        // it is stored without its leading space.
        ASSERT_EQ(window->session().itemTable().count(), 5);
        EXPECT_EQ(window->session().itemTable().rows().constLast().theContent, QStringLiteral("typed\r\n"));
        break;
    case EditUnderWay::GroupCell:
        // Compared with what the editor held, so it does not matter whether the typing extended or
        // replaced "kept group".
        EXPECT_EQ(item(edited).group, typed);
        break;
    case EditUnderWay::NotesCell:
        EXPECT_EQ(item(edited).notes, typed);
        break;
    }
}

// Cases that name no copy use Copy::Elsewhere. The Ctrl+C case uses the preview, whose editor is
// the plain text edit that copy() asks for.
INSTANTIATE_TEST_SUITE_P(Cases, CaptureBesideAnEdit,
                         ::testing::Values(EditCase{"previewEditInCards", CardLevel, EditUnderWay::PreviewEdit},
                                           EditCase{"previewEditInTable", TableLevel, EditUnderWay::PreviewEdit},
                                           EditCase{"ctrlCInThePreviewEditor", CardLevel, EditUnderWay::PreviewEdit,
                                                    Copy::CtrlCInTheEditor},
                                           EditCase{"addedTextInCards", CardLevel, EditUnderWay::AddedText},
                                           EditCase{"groupCellInTable", TableLevel, EditUnderWay::GroupCell},
                                           EditCase{"notesCellInTable", TableLevel, EditUnderWay::NotesCell},
                                           EditCase{"notesCellOfACard", CardLevel, EditUnderWay::NotesCell}),
                         caseName);

// ---- Where the focus goes after a capture -------------------------------------------

TEST_F(CaptureBesideEditsTest, TheTableKeepsItsFocusAndSelectionAndDeleteDeletesThem)
{
    createWindow(TableLevel,
                 {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")});
    focus(ids[3]);
    // Comes after focus(), which would clear it. The assertion below makes sure that "four" is
    // still the previewed item.
    selectRows(*view(), [&](const QModelIndex &index) {
        const qint64 id = index.data(ItemModel::IdRole).toLongLong();
        return id == ids[1] || id == ids[3];
    });
    ASSERT_EQ(window->preview().shownItemId(), ids[3]);

    clipboard.setText(QStringLiteral("five"));

    ASSERT_EQ(window->session().itemTable().count(), 5);
    EXPECT_EQ(window->views().focusedId(), ids[3]);
    EXPECT_EQ(window->views().selectedIds(), (QList<qint64>{ids[1], ids[3]}));
    EXPECT_EQ(window->preview().shownItemId(), ids[3]);

    QTest::keyClick(view(), Qt::Key_Delete);

    QStringList left;
    // Reads the stored table and not the one in memory, so the deletion must already be on the
    // disk when the key press returns. "two" and "four" were selected, which leaves the other two
    // and the captured "five".
    for (const ItemRecord &row : readStoredTable(settingsFolder()).rows)
        left << row.caption;
    EXPECT_EQ(left, (QStringList{QStringLiteral("one"), QStringLiteral("three"), QStringLiteral("five")}));
}

TEST_F(CaptureBesideEditsTest, TheCardsFocusAndPreviewTheNewestItem)
{
    createWindow(CardLevel, {QStringLiteral("one"), QStringLiteral("two")});
    // Starts on the oldest item, so the focus can reach the newest one only through the capture.
    focus(ids[0]);

    clipboard.setText(QStringLiteral("three"));

    const qint64 newest = window->session().itemTable().rows().constLast().id;
    EXPECT_EQ(window->views().focusedId(), newest);
    EXPECT_EQ(window->views().selectedIds(), QList<qint64>{newest});
    EXPECT_EQ(window->preview().shownItemId(), newest);
}

// ---- The size question -------------------------------------------------------------

struct HiddenWindowCase
{
    const char *name;
    // A function, because the window does not exist yet when the cases are listed.
    std::function<void(QWidget &)> putAway;
};

class SizeQuestionTest : public CaptureBesideEditsTest, public ::testing::WithParamInterface<HiddenWindowCase>
{};

TEST_P(SizeQuestionTest, BringsTheWindowUpBeforeItIsAsked)
{
    createWindow(CardLevel, {});
    window->session().settings().write(SettingKeys::WarnLimit, 1); // MB
    QTemporaryDir source;
    const QString large = source.path() + QStringLiteral("/large.bin");
    // 2 MB of content against the limit of 1 set above, so the question has to come.
    TestEnvironment::writeFile(large, QByteArray(2 * 1024 * 1024, 'x'));
    GetParam().putAway(*window);
    ASSERT_TRUE(!window->isVisible() || window->isMinimized());

    bool seenWhenAsked = false;
    // Records the window's state at the moment of the question; a check after the capture could
    // not tell whether the window came up before or after it. Both conditions are needed, since a
    // minimised window still counts as visible in Qt.
    prompter.whenAsked = [&] { seenWhenAsked = window->isVisible() && !window->isMinimized(); };
    // Queued beforehand, because the question is asked and answered inside clipboard.set().
    prompter.answers.enqueue(Prompter::Button::Cancel);
    ClipboardSnapshot files;
    files.hasFileList = true;
    files.filePaths = {large};
    files.offeredTypes = {QStringLiteral("text/uri-list")};
    clipboard.set(files);

    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_TRUE(prompter.questions.first().startsWith(QStringLiteral("large.bin: size is more than 1")));
    EXPECT_TRUE(seenWhenAsked);
    EXPECT_EQ(window->session().itemTable().count(), 0); // Cancel keeps nothing
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeQuestionTest,
                         ::testing::Values(HiddenWindowCase{"hiddenInTheTray", [](QWidget &w) { w.hide(); }},
                                           HiddenWindowCase{"minimised", [](QWidget &w) { w.showMinimized(); }}),
                         caseName);

} // namespace
