/*
 * Drives deleting and adding of items in a real main window over a temporary portable
 * installation, with a fake prompter and clipboard. A typical test writes settings, creates the
 * window, appends items with their stored copies, selects rows and triggers an entry or key. The
 * outcome is then read from the table in memory, the saved table, the data folder and the recorded
 * questions and messages. The command-line tests send delete requests to a handler on the same
 * session. The adding tests follow new text or a screen region through the clipboard into the
 * table.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/CliRequestHandler.h"
#include "app/TfrmMain.h"

#include "capture/PictureCapture.h"
#include "actions/DeleteSelected.h"
#include "actions/ImageItemAdding.h"
#include "history/ItemModel.h"
#include "history/ItemViews.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "preview/PreviewPane.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "store/ContainerStore.h"
#include "support/CaseNames.h"
#include "support/TestEnvironment.h"
#include "support/ViewSelection.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// An item as a test describes it, with the stored copy it owns (a path below the data
// folder; a trailing "/" makes a folder with a file inside).
struct ItemSpec
{
    const char *caption;
    qint32 contentType = ctText;
    bool isProtected = false;
    // Empty for an item without a copy. The path is written as given and may differ from the
    // caption, as with "report.pdf" and its copy "report.pdf-File.zip".
    const char *storedCopy = "";
};

// A portable installation in a temporary folder, its window built with fakes.
class AddDeleteItemsTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    // Every test here starts with the help item added already: the history holds only its items.
    void writeSettings(const QList<std::pair<QString, QString>> &generalSettings)
    {
        // Hides the base method of the same name and fixes its last argument. The tests call this
        // before createWindow(), so the window starts with these settings.
        PortableInstall::writeSettings(generalSettings, true);
    }

    void createWindow()
    {
        window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(window->createdSuccessfully());
        // Shown and given a round of events, so the views are laid out before tests send them keys
        // and mouse presses.
        window->show();
        QApplication::processEvents();
    }

    QList<qint64> addItems(const QList<ItemSpec> &specs)
    {
        // The ids come back in the order of the specs, so ids[i] belongs to specs[i]. The tests
        // rely on this when they pick items by position.
        QList<qint64> ids;
        for (const ItemSpec &spec : specs) {
            ItemRecord record;
            record.caption = QString::fromUtf8(spec.caption);
            record.theContent = record.caption;
            record.contentType = spec.contentType;
            record.isProtected = spec.isProtected;
            ids << window->session().itemTable().append(record);
            // "photos/" becomes photos/inner/file.txt, so deleting that item has to remove a tree
            // with content, not just an empty folder. A name without the slash becomes a single
            // file.
            const QString stored = QString::fromUtf8(spec.storedCopy);
            if (stored.endsWith(QLatin1Char('/')))
                TestEnvironment::writeFile(dataFolder() + stored + QStringLiteral("inner/file.txt"), "inside");
            else if (!stored.isEmpty())
                TestEnvironment::writeFile(dataFolder() + stored, "stored copy");
        }
        // Gives the views a chance to take in the new rows before a test selects among them.
        QApplication::processEvents();
        return ids;
    }

    // Selects, in the shown view, the rows of these items and, when asked, the group rows.
    void select(const QList<qint64> &ids, bool groupRows = false)
    {
        selectRows(*window->views().shownItemView(), [&](const QModelIndex &index) {
            const qint64 id = index.data(ItemModel::IdRole).toLongLong();
            // A row that gives no item id reads as 0, which is how group rows are told from items.
            // They are selected only when the caller asks for them.
            return id == 0 ? groupRows : ids.contains(id);
        });
    }

    QAction *entry(const char *name) { return window->frame().navigation()->entry(QLatin1String(name)); }

    QStringList captions() const
    {
        QStringList result;
        for (const ItemRecord &row : window->session().itemTable().rows())
            result << row.caption;
        return result;
    }

    QStringList captionsOnDisk() const
    {
        // Reads the saved table afresh from the settings folder instead of asking the session, so
        // a deletion that was made in memory but not saved shows up here.
        QStringList result;
        for (const ItemRecord &row : readStoredTable(settingsFolder()).rows)
            result << row.caption;
        return result;
    }

    // Answers for files and folders alike, so a deleted folder tree can be checked by its top
    // name, such as "photos".
    bool stored(const QString &path) const { return QFileInfo::exists(dataFolder() + path); }

    // Holds no created window until createWindow() runs, so the helpers that reach into it may be
    // used only after that.
    WindowUnderTest window;
};

// ---- Delete Selected --------------------------------------------------------------

struct DeleteCase
{
    const char *name;
    QList<ItemSpec> items;
    QList<int> selected; // positions in items
    QList<std::pair<QString, QString>> settings;
    // Queued even when no question is expected. The case without confirmation sets it to No, so a
    // question asked by mistake would keep the items and fail the test.
    Prompter::Button answer = Prompter::Button::Yes;
    bool asks = true;
    QStringList remaining;   // captions left, in append order
    QStringList storedAfter; // stored copies still there
    QStringList storedGone;  // stored copies removed
};

class DeleteSelectedTest : public AddDeleteItemsTest, public ::testing::WithParamInterface<DeleteCase>
{};

TEST_P(DeleteSelectedTest, FollowsTheRules)
{
    const DeleteCase &c = GetParam();
    writeSettings(c.settings);
    createWindow();
    const QList<qint64> ids = addItems(c.items);
    QList<qint64> selected;
    for (int position : c.selected)
        selected << ids[position];
    select(selected);
    // Checks that the rows were really found and selected. Otherwise a case that expects items to
    // stay could pass just because nothing was selected.
    ASSERT_EQ(window->views().selectedIds().size(), selected.size());

    prompter.answers.enqueue(c.answer);
    ASSERT_TRUE(entry("dxNavBar1Delete")->isEnabled());
    entry("dxNavBar1Delete")->trigger();

    // Compares the whole list, so the question must come exactly once however many items are
    // selected, or not at all.
    EXPECT_EQ(prompter.questions, c.asks ? QStringList{DeleteSelected::question()} : QStringList());
    EXPECT_EQ(captions(), c.remaining);
    EXPECT_EQ(captionsOnDisk(), c.remaining);
    for (const QString &path : c.storedAfter)
        EXPECT_TRUE(stored(path)) << path.toStdString();
    for (const QString &path : c.storedGone)
        EXPECT_FALSE(stored(path)) << path.toStdString();
    // Protected items are kept silently: even the cases that select one expect no message.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(QLatin1Char('\n')).toStdString();
}

// The protected item has a stored copy too, so the cases can check that both the item and its file
// survive. "alpha" is plain text and owns no file.
const QList<ItemSpec> threeWithOneProtected = {
    {"alpha"}, {"notes.txt", ctFile, false, "notes.txt"}, {"keep.txt", ctFile, true, "keep.txt"}};

// The type decides whether a file belongs to an item: rich text captioned "notes.txt" goes, but
// the file of that name stays. With ZipFolder on, the copies of "report.pdf" and "docs" are found
// as "report.pdf-File.zip" and "docs-Folder.zip", while the unzipped "old.txt" is still removed.
// Deleting "notes.txt" must not touch "1;notes.txt" in the Versions folder, although the names end
// alike. In the first case positions 0, 1 and 2 are selected and only the protected "keep.txt"
// remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteSelectedTest,
    ::testing::Values(DeleteCase{"threeSelectedOneProtected",
                                 threeWithOneProtected,
                                 {0, 1, 2},
                                 {},
                                 Prompter::Button::Yes,
                                 true,
                                 {QStringLiteral("keep.txt")},
                                 {QStringLiteral("keep.txt")},
                                 {QStringLiteral("notes.txt")}},
                      DeleteCase{"answeredNo",
                                 threeWithOneProtected,
                                 {0, 1, 2},
                                 {},
                                 Prompter::Button::No,
                                 true,
                                 {QStringLiteral("alpha"), QStringLiteral("notes.txt"), QStringLiteral("keep.txt")},
                                 {QStringLiteral("notes.txt"), QStringLiteral("keep.txt")},
                                 {}},
                      DeleteCase{"noQuestionWhenNotConfirming",
                                 threeWithOneProtected,
                                 {0, 1},
                                 {{QStringLiteral("ConfirmDelete"), QStringLiteral("0")}},
                                 Prompter::Button::No,
                                 false,
                                 {QStringLiteral("keep.txt")},
                                 {QStringLiteral("keep.txt")},
                                 {QStringLiteral("notes.txt")}},
                      DeleteCase{"onlyTheSelectedGo",
                                 threeWithOneProtected,
                                 {1},
                                 {},
                                 Prompter::Button::Yes,
                                 true,
                                 {QStringLiteral("alpha"), QStringLiteral("keep.txt")},
                                 {QStringLiteral("keep.txt")},
                                 {QStringLiteral("notes.txt")}},
                      DeleteCase{"folderTreeAndPicture",
                                 {{"photos", ctFolder, false, "photos/"},
                                  {"image1.png", ctFirstOwnIcon, false, "image1.png"},
                                  {"image2.png", ctFirstOwnIcon, false, "image2.png"}},
                                 {0, 1},
                                 {},
                                 Prompter::Button::Yes,
                                 true,
                                 {QStringLiteral("image2.png")},
                                 {QStringLiteral("image2.png")},
                                 {QStringLiteral("photos"), QStringLiteral("image1.png")}},
                      DeleteCase{"zippedCopies",
                                 {{"report.pdf", ctFile, false, "report.pdf-File.zip"},
                                  {"docs", ctFolder, false, "docs-Folder.zip"},
                                  {"old.txt", ctFile, false, "old.txt"}},
                                 {0, 1, 2},
                                 {{QStringLiteral("ZipFolder"), QStringLiteral("1")}},
                                 Prompter::Button::Yes,
                                 true,
                                 {},
                                 {},
                                 {QStringLiteral("report.pdf-File.zip"), QStringLiteral("docs-Folder.zip"),
                                  QStringLiteral("old.txt")}},
                      DeleteCase{"versionsStay",
                                 {{"notes.txt", ctFile, false, "notes.txt"},
                                  {"versioned", ctText, true, "QuillonSettings/Versions/1;notes.txt"}},
                                 {0},
                                 {},
                                 Prompter::Button::Yes,
                                 true,
                                 {QStringLiteral("versioned")},
                                 {QStringLiteral("QuillonSettings/Versions/1;notes.txt")},
                                 {QStringLiteral("notes.txt")}},
                      DeleteCase{"richTextNamedLikeAStoredFile",
                                 {{"notes.txt", ctRichText, false, "notes.txt"}, {"other"}},
                                 {0},
                                 {},
                                 Prompter::Button::Yes,
                                 true,
                                 {QStringLiteral("other")},
                                 {QStringLiteral("notes.txt")},
                                 {}}),
    caseName);

TEST_F(AddDeleteItemsTest, OnlyProtectedSelectedDeletesNothingAndDeselectsThem)
{
    writeSettings({});
    createWindow();
    const QList<qint64> ids = addItems({{"first", ctText, true}, {"second", ctText, true}, {"third"}});
    select({ids[0], ids[1]});

    entry("dxNavBar1Delete")->trigger();

    // The question is asked even though neither selected item can go, so protection does not
    // suppress it.
    EXPECT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_TRUE(window->views().selectedIds().isEmpty());
}

TEST_F(AddDeleteItemsTest, TheDeleteKeyDeletesAndTheProtectedItemIsNoLongerSelected)
{
    writeSettings({{QStringLiteral("ConfirmDelete"), QStringLiteral("0")}});
    createWindow();
    // Newest first, "newest" becomes the first card once the others are gone.
    const QList<qint64> ids =
        addItems({{"old", ctText, true}, {"first"}, {"second", ctText, true}, {"third"}, {"newest"}});
    select({ids[1], ids[2], ids[3]});

    // Sent to the view itself, so this covers the key's own way to the deletion and not the
    // navigation entry.
    QTest::keyClick(window->views().shownItemView(), Qt::Key_Delete);

    EXPECT_EQ(captions(), (QStringList{QStringLiteral("old"), QStringLiteral("second"), QStringLiteral("newest")}));
    // "second" was selected and survives as protected, yet it does not stay selected. The
    // selection moves to "newest", the first card, so pressing the key again would not meet the
    // protected item.
    EXPECT_EQ(window->views().selectedIds(), QList<qint64>{ids[4]});
}

TEST_F(AddDeleteItemsTest, NothingSelectedAsksNothing)
{
    // ConfirmDelete is not set here, and the cases above do ask under that default. The missing
    // question therefore comes from the empty selection and not from a setting.
    writeSettings({});
    createWindow();
    addItems({{"first"}});
    select({});

    entry("dxNavBar1Delete")->trigger();

    EXPECT_TRUE(prompter.questions.isEmpty());
    EXPECT_EQ(captions(), QStringList{QStringLiteral("first")});
}

TEST_F(AddDeleteItemsTest, GroupRowsAreOnlyDeselected)
{
    // ActiveLevel 1 makes the window open with the table view, whose group rows this test needs.
    // The assertion after createWindow() confirms it.
    writeSettings(
        {{QStringLiteral("ActiveLevel"), QStringLiteral("1")}, {QStringLiteral("ConfirmDelete"), QStringLiteral("0")}});
    createWindow();
    ASSERT_EQ(window->views().shownView(), ItemViews::View::Table);
    QList<qint64> ids = addItems({{"work one"}, {"work two", ctText, true}, {"home one"}});
    for (int i : {0, 1}) {
        // Changes a copy and hands it to post(), so the table receives the new group through its
        // own method and not through the pointer that findById() returns.
        ItemRecord row = *window->session().itemTable().findById(ids[i]);
        row.group = QStringLiteral("work");
        window->session().itemTable().post(row);
    }
    // Gives two group rows, one for "work" and one for the item without a group. The events that
    // follow let the view rebuild before rows are selected.
    window->views().groupBy(colGroup);
    QApplication::processEvents();
    select({ids[0], ids[1]}, true); // both group rows and the work items

    ASSERT_TRUE(window->views().groupRowSelected());

    // A focused group row switches the entry off; the Delete key still deletes.
    QTest::keyClick(window->views().shownItemView(), Qt::Key_Delete);

    // "work one" goes and "work two" is protected. "home one" stays although its group row was
    // selected, which shows that a group row does not stand for the items under it.
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("work two"), QStringLiteral("home one")}));
}

TEST_F(AddDeleteItemsTest, DeletingTheLastItemEmptiesThePreview)
{
    writeSettings({{QStringLiteral("ConfirmDelete"), QStringLiteral("0")}});
    createWindow();
    const QList<qint64> ids = addItems({{"only one"}});
    window->views().FocusFirstRecord();
    // Makes sure the preview shows the item first. Otherwise the -1 expected at the end could have
    // been there from the start.
    ASSERT_EQ(window->preview().shownItemId(), ids[0]);
    select(ids);

    entry("dxNavBar1Delete")->trigger();

    EXPECT_EQ(window->session().itemTable().count(), 0);
    // -1 means that no item is shown. The viewer is checked as well, so the old content cannot
    // stay visible under a cleared id.
    EXPECT_EQ(window->preview().shownItemId(), -1);
    EXPECT_EQ(window->preview().visibleViewer(), PreviewPane::Viewer::None);
}

TEST_F(AddDeleteItemsTest, AfterADeletionTheFirstRemainingItemIsPreviewed)
{
    writeSettings({{QStringLiteral("ConfirmDelete"), QStringLiteral("0")}});
    createWindow();
    const QList<qint64> ids = addItems({{"older"}, {"newer"}});
    window->views().FocusFirstRecord();
    // The newest item comes first, so focusing the first record shows ids[1] and not ids[0].
    ASSERT_EQ(window->preview().shownItemId(), ids[1]);
    select({ids[1]});

    entry("dxNavBar1Delete")->trigger();

    // The older item takes over the preview and the selection together, so the two do not point at
    // different items.
    EXPECT_EQ(window->preview().shownItemId(), ids[0]);
    EXPECT_EQ(window->views().selectedIds(), QList<qint64>{ids[0]});
}

// Makes a stored file impossible to delete while it lives: a read-only folder for an
// ordinary user, the immutable attribute where the test runs as root (which ignores
// folder permissions).
class UndeletableFile
{
public:
    explicit UndeletableFile(const QString &path) : m_path(path)
    {
        // The effective user decides, as it does for the kernel's permission checks. On the root
        // path m_folder stays empty, and the destructor uses that to choose what to undo.
        if (geteuid() != 0) {
            m_folder = QFileInfo(path).absolutePath();
            // Removing a file changes its folder's entries, so write permission is taken from the
            // folder and not from the file. Execute permission stays, so the file can still be
            // reached by its path.
            m_held = QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        m_held = setImmutable(true);
    }
    // Runs at the end of the test body, before the fixture is torn down, so the temporary folder
    // can be removed again. If the hold never took effect there is nothing to undo.
    ~UndeletableFile()
    {
        if (!m_held)
            return;
        if (m_folder.isEmpty())
            setImmutable(false);
        else
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool held() const { return m_held; }

private:
    bool setImmutable(bool on)
    {
        // Opened for reading only: the attribute calls need no more, and an immutable file would
        // refuse to be opened for writing when the attribute has to be cleared.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        // Reads the present attributes first, so that only the immutable bit changes and the
        // others are written back as they were. If this read fails, the && below skips the write,
        // and flags built from 0 never reach the file.
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QString m_path;
    QString m_folder;
    bool m_held = false;
};

TEST_F(AddDeleteItemsTest, AStoredCopyThatCannotBeRemovedKeepsItsItemAndIsReported)
{
    writeSettings({{QStringLiteral("ConfirmDelete"), QStringLiteral("0")}});
    createWindow();
    const QList<qint64> ids = addItems({{"plain text"}, {"locked.txt", ctFile, false, "locked.txt"}});
    // Created after addItems(), because a folder that is already read-only would refuse the new
    // stored copy. It stays alive for the rest of the test, so the file is held during the
    // deletion.
    const UndeletableFile held(dataFolder() + QStringLiteral("locked.txt"));
    if (!held.held())
        GTEST_SKIP() << "this file system cannot hold a file against deletion";
    select(ids);

    entry("dxNavBar1Delete")->trigger();

    // The text item goes; the file item stays with its copy, in memory and on disk.
    EXPECT_EQ(captions(), QStringList{QStringLiteral("locked.txt")});
    // The failure concerns one item only. "plain text" is gone from the saved table as well, so
    // the rest of the deletion was carried through and saved.
    EXPECT_EQ(captionsOnDisk(), QStringList{QStringLiteral("locked.txt")});
    EXPECT_TRUE(stored(QStringLiteral("locked.txt")));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].startsWith(QStringLiteral("These items were kept")));
    EXPECT_TRUE(prompter.messages[0].contains(dataFolder() + QStringLiteral("locked.txt")));
}

TEST_F(AddDeleteItemsTest, AnItemWhoseCaptionIsNoPlainFileNameKeepsEverythingAndIsReported)
{
    writeSettings({{QStringLiteral("ConfirmDelete"), QStringLiteral("0")}});
    createWindow();
    TestEnvironment::writeFile(programFolder() + QStringLiteral("outside.txt"), "not ours");
    // Joined to the data folder, "../outside.txt" would point out of it. The item is of type
    // ctFile, so deleting it would mean removing a file, and that is what has to be refused.
    const QList<qint64> ids = addItems({{"../outside.txt", ctFile}, {"fine"}});
    select(ids);

    entry("dxNavBar1Delete")->trigger();

    // "fine" is deleted although the other item is refused, so one bad caption does not stop the
    // rest of the selection.
    EXPECT_EQ(captions(), QStringList{QStringLiteral("../outside.txt")});
    EXPECT_TRUE(QFileInfo::exists(programFolder() + QStringLiteral("outside.txt")));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains(QStringLiteral("not a plain file name")));
}

// ---- tucklo-cli delete ------------------------------------------------------------

TEST_F(AddDeleteItemsTest, CliDeleteFollowsTheRulesWithoutAsking)
{
    writeSettings({});
    createWindow();
    const QList<qint64> ids = addItems({{"a.txt", ctFile, false, "a.txt"}, {"kept", ctText, true}, {"b"}});
    // Works on the window's own session, so requests change the same table that the helpers read.
    CliRequestHandler handler(window->session());

    // The list mixes a deletable item, a protected one, an unknown id and a repeat of the first.
    // The repeat must not appear twice under "deleted", nor as "unknown" because its item has
    // already gone.
    const QJsonObject reply = handler.handle({{QStringLiteral("command"), QStringLiteral("delete")},
                                              {QStringLiteral("ids"), QJsonArray{ids[0], ids[1], 999, ids[0]}}});

    EXPECT_TRUE(reply.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(reply.value(QStringLiteral("deleted")).toArray(), QJsonArray{ids[0]});
    EXPECT_EQ(reply.value(QStringLiteral("keptProtected")).toArray(), QJsonArray{ids[1]});
    EXPECT_EQ(reply.value(QStringLiteral("unknown")).toArray(), QJsonArray{999});
    // ConfirmDelete is at its default, under which the window would ask. The request is carried
    // out without that question.
    EXPECT_TRUE(prompter.questions.isEmpty());
    EXPECT_EQ(captionsOnDisk(), (QStringList{QStringLiteral("kept"), QStringLiteral("b")}));
    EXPECT_FALSE(stored(QStringLiteral("a.txt")));
}

TEST_F(AddDeleteItemsTest, CliDeleteRefusesWhatIsNoItemId)
{
    writeSettings({});
    createWindow();
    addItems({{"stays"}});
    CliRequestHandler handler(window->session());
    // In turn: an empty list, a string inside the list, zero, a fraction and a value that is no
    // list. JSON numbers are doubles, so 1.5 must be refused and not cut to 1. Each refusal needs
    // an error text, and the item stays through all of them.
    for (const QJsonValue &ids :
         {QJsonValue(QJsonArray{}), QJsonValue(QJsonArray{QStringLiteral("1")}), QJsonValue(QJsonArray{0}),
          QJsonValue(QJsonArray{1.5}), QJsonValue(QStringLiteral("1"))}) {
        const QJsonObject reply =
            handler.handle({{QStringLiteral("command"), QStringLiteral("delete")}, {QStringLiteral("ids"), ids}});
        EXPECT_FALSE(reply.value(QStringLiteral("ok")).toBool());
        EXPECT_FALSE(reply.value(QStringLiteral("error")).toString().isEmpty());
    }
    EXPECT_EQ(captions(), QStringList{QStringLiteral("stays")});
}

// ---- Add Text Item ----------------------------------------------------------------

class AddTextItemTest : public AddDeleteItemsTest
{
protected:
    // Found by object name, here and in saveChanges(), so these names in the preview pane must
    // stay as they are or the lookups return null.
    QPlainTextEdit *textView()
    {
        return window->preview().findChild<QPlainTextEdit *>(QStringLiteral("mClipboardItemContent"));
    }
    QPushButton *saveChanges() { return window->preview().findChild<QPushButton *>(QStringLiteral("btnSaveChanges")); }

    void typeAndSave(const QString &text)
    {
        entry("dxNavBar1AddText")->trigger();
        // The editor must be in adding mode, writable and empty before typing starts, or the typed
        // text would mix with the content of the item shown before.
        ASSERT_EQ(window->preview().editMode(), PreviewPane::EditMode::Adding);
        ASSERT_FALSE(textView()->isReadOnly());
        ASSERT_TRUE(textView()->toPlainText().isEmpty());
        // keyClicks() types characters, so line breaks are sent as the Return key: "a\nb" becomes
        // "a", Return, "b". No Return comes before the first line.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(textView(), Qt::Key_Return);
            QTest::keyClicks(textView(), lines[i]);
        }
        ASSERT_TRUE(saveChanges()->isVisible());
        QTest::mouseClick(saveChanges(), Qt::LeftButton);
    }
};

struct TypedTextCase
{
    const char *name;
    const char *typed;
    qint32 keptAs; // -1: nothing is kept
    // The content as the table holds it, with "\r\n" line ends and a closing one that was not
    // typed.
    const char *keptContent;
};

class AddTextItemKinds : public AddTextItemTest, public ::testing::WithParamInterface<TypedTextCase>
{};

TEST_P(AddTextItemKinds, SaveChangesKeepsTheTextThroughTheClipboard)
{
    const TypedTextCase &c = GetParam();
    writeSettings({});
    createWindow();
    // An item that is already there makes "nothing kept" a count of 1 and "kept" a count of 2, and
    // puts the new item at index 1.
    addItems({{"earlier"}});

    typeAndSave(QString::fromUtf8(c.typed));

    EXPECT_EQ(window->preview().editMode(), PreviewPane::EditMode::None);
    EXPECT_TRUE(textView()->isReadOnly());
    EXPECT_FALSE(saveChanges()->isVisible());
    // Text of blanks only is empty once trimmed. Editing still ends, but neither the clipboard nor
    // the table is touched.
    if (c.keptAs < 0) {
        EXPECT_EQ(clipboard.writes, 0);
        EXPECT_EQ(window->session().itemTable().count(), 1);
        return;
    }
    EXPECT_EQ(clipboard.writes, 1);
    // The clipboard gets the trimmed text with plain line feeds: "  A new note\nsecond line  " is
    // written as "A new note\nsecond line". The item made from it then holds "A new note\r\nsecond
    // line\r\n".
    EXPECT_EQ(QString::fromUtf8(clipboard.written.value(QStringLiteral("text/plain"))),
              QString::fromUtf8(c.typed).trimmed());
    ASSERT_EQ(window->session().itemTable().count(), 2);
    const ItemRecord &kept = window->session().itemTable().at(1);
    EXPECT_EQ(kept.contentType, c.keptAs);
    EXPECT_EQ(kept.theContent, QString::fromUtf8(c.keptContent));
    EXPECT_EQ(kept.timesUsed, 1); // the capture marked it as used
    EXPECT_EQ(captionsOnDisk().size(), 2);
    EXPECT_EQ(window->preview().shownItemId(), kept.id); // newest first: the new card is focused
}

// The type comes from the text alone: a web address and a mail address both end up as ctLink,
// without anything being chosen in the editor.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddTextItemKinds,
    ::testing::Values(TypedTextCase{"plainText", "  A new note\nsecond line  ", ctText,
                                    "A new note\r\nsecond line\r\n"},
                      TypedTextCase{"link", "https://example.org/page", ctLink, "https://example.org/page\r\n"},
                      TypedTextCase{"address", "someone@example.org", ctLink, "someone@example.org\r\n"},
                      TypedTextCase{"onlyBlanks", "   \n  ", -1, ""}),
    caseName);

TEST_F(AddTextItemTest, TextAlreadyKeptIsOnlyMarkedAsUsed)
{
    writeSettings({});
    createWindow();
    // Setting text on the fake clipboard is captured like a copy in another program, which gives
    // the first item and its first use.
    clipboard.setText(QStringLiteral("known text"));
    ASSERT_EQ(window->session().itemTable().count(), 1);

    typeAndSave(QStringLiteral("known text"));

    EXPECT_EQ(window->session().itemTable().count(), 1);
    // One use from the capture above and one from the saved text, which was matched to the
    // existing item instead of being added.
    EXPECT_EQ(window->session().itemTable().at(0).timesUsed, 2);
}

TEST_F(AddTextItemTest, WhileAnEditIsOnAddTextItemDoesNothing)
{
    writeSettings({});
    createWindow();
    entry("dxNavBar1AddText")->trigger();
    QTest::keyClicks(textView(), QStringLiteral("draft"));

    // If this started a new edit, it would empty the editor and the draft would be lost.
    entry("dxNavBar1AddText")->trigger();

    EXPECT_EQ(textView()->toPlainText(), QStringLiteral("draft"));
    EXPECT_EQ(window->preview().editMode(), PreviewPane::EditMode::Adding);
}

// Tab leaves the editor as it leaves any box of the window; Ctrl+Tab types a tab.
TEST_F(AddTextItemTest, TabLeavesTheEditorAndCtrlTabTypesATab)
{
    writeSettings({});
    createWindow();
    window->activateWindow();
    // A widget gets keyboard focus only in an active window, so the focus check at the end would
    // mean nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    entry("dxNavBar1AddText")->trigger();
    textView()->setFocus();
    QTest::keyClicks(textView(), QStringLiteral("a"));
    QTest::keyClick(textView(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(textView(), QStringLiteral("b"));
    EXPECT_EQ(textView()->toPlainText(), QStringLiteral("a\tb"));

    QTest::keyClick(textView(), Qt::Key_Tab);
    // Both halves matter: the focus has moved on, and the text is unchanged, so the plain Tab was
    // not typed as well.
    EXPECT_NE(QApplication::focusWidget(), textView());
    EXPECT_EQ(textView()->toPlainText(), QStringLiteral("a\tb"));
}

TEST_F(AddTextItemTest, APressInTheItemsAbandonsTheTextUnsaved)
{
    writeSettings({});
    createWindow();
    addItems({{"earlier"}});
    entry("dxNavBar1AddText")->trigger();
    QTest::keyClicks(textView(), QStringLiteral("never saved"));

    // Item views receive mouse events on their viewport, so a click sent to the view itself would
    // not count as a press in the items.
    QTest::mouseClick(window->views().shownItemView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));

    EXPECT_EQ(window->preview().editMode(), PreviewPane::EditMode::None);
    EXPECT_TRUE(textView()->isReadOnly());
    EXPECT_FALSE(saveChanges()->isVisible());
    EXPECT_EQ(clipboard.writes, 0);
    EXPECT_EQ(window->session().itemTable().count(), 1);
}

// ---- Add Image Item ---------------------------------------------------------------

QImage screenPicture()
{
    // Colours follow from the position, so a region cut from the wrong place would not match.
    // Pixel (30, 40) gets red 30, green 40 and blue 1200 % 256 = 176. Repeated calls give equal
    // pictures, which lets tests build the expected one again.
    QImage picture(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    return picture;
}

class AddImageItemTest : public AddDeleteItemsTest
{
protected:
    // The capture window answers with the given result; meanwhile the main window must be hidden.
    void answerWith(bool ok, const QRect &region)
    {
        // Replaces the steps that would touch the real screen. The functions run later, during the
        // trigger, so ok and region are captured by value. The window must exist before this is
        // called.
        ImageItemAdding::ScreenSteps steps;
        steps.settleMs = 0;
        steps.freezeScreen = [this] {
            // Noted here because the window is visible again by the time the trigger returns. A
            // window still showing would end up in the picture.
            hiddenWhileFrozen = !window->isVisible();
            messagesBeforeFreeze = prompter.messages.size();
            return screenPicture();
        };
        steps.chooseRegion = [this, ok, region](const QImage &picture, QRect &chosen) {
            shownPicture = picture;
            // The region is filled in even when ok is false, so the cancelled case shows that the
            // return value alone is enough to stop the adding.
            chosen = region;
            return ok;
        };
        window->imageItemAdding().setScreenSteps(steps);
    }

    bool hiddenWhileFrozen = false;
    // Starts at -1, so a screen that was never frozen differs from one frozen before any message,
    // which gives 0.
    qsizetype messagesBeforeFreeze = -1;
    QImage shownPicture;
};

TEST_F(AddImageItemTest, TheDraggedRegionBecomesAPictureItemAndGoesToTheClipboard)
{
    writeSettings({{QStringLiteral("GraphicsStore"), QStringLiteral("1")}});
    createWindow();
    const QRect region(30, 40, 120, 80);
    answerWith(true, region);

    entry("dxNavBar1AddImage")->trigger();

    EXPECT_TRUE(hiddenWhileFrozen);
    EXPECT_EQ(messagesBeforeFreeze, 0); // the instruction shows after the screen was frozen
    EXPECT_EQ(prompter.messages, QStringList{ImageItemAdding::startText()});
    EXPECT_EQ(shownPicture, screenPicture());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(window->session().itemTable().count(), 1);
    const ItemRecord &item = window->session().itemTable().at(0);
    EXPECT_EQ(item.caption, QStringLiteral("image1.png"));
    const QImage stored(dataFolder() + QStringLiteral("image1.png"));
    EXPECT_EQ(stored.size(), region.size());
    // A loaded PNG may have another pixel format, and QImage comparison takes the format into
    // account. Converting first leaves only the colours to differ.
    EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32), screenPicture().copy(region));
    EXPECT_EQ(clipboard.written.value(QStringLiteral("image/png")).isEmpty(), false);
    EXPECT_GE(item.timesUsed, 1);
    EXPECT_EQ(window->preview().shownItemId(), item.id);
}

TEST_F(AddImageItemTest, TheSameRegionAgainFindsItsTwin)
{
    writeSettings({{QStringLiteral("GraphicsStore"), QStringLiteral("1")}});
    createWindow();
    answerWith(true, QRect(0, 0, 10, 10));
    entry("dxNavBar1AddImage")->trigger();
    // Kept as a number before the second run, because that run raises the count on the same item.
    const qint64 usedOnce = window->session().itemTable().at(0).timesUsed;

    entry("dxNavBar1AddImage")->trigger();

    EXPECT_EQ(window->session().itemTable().count(), 1);
    EXPECT_GT(window->session().itemTable().at(0).timesUsed, usedOnce);
}

struct NothingAddedCase
{
    const char *name;
    bool ok;
    QRect region;
};

class AddImageItemAddsNothing : public AddImageItemTest, public ::testing::WithParamInterface<NothingAddedCase>
{};

TEST_P(AddImageItemAddsNothing, AndLeavesTheClipboardAlone)
{
    writeSettings({});
    createWindow();
    answerWith(GetParam().ok, GetParam().region);

    entry("dxNavBar1AddImage")->trigger();

    EXPECT_EQ(window->session().itemTable().count(), 0);
    EXPECT_EQ(clipboard.writes, 0);
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("image1.png")));
    EXPECT_TRUE(window->isVisible());
}

// The cancelled case has a usable region of 50 by 50, so only its false result stops it. The
// others are confirmed but lack width, height or both, and one missing side is enough to add
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, AddImageItemAddsNothing,
                         ::testing::Values(NothingAddedCase{"cancelled", false, QRect(10, 10, 50, 50)},
                                           NothingAddedCase{"clickWithoutDrag", true, QRect(10, 10, 0, 0)},
                                           NothingAddedCase{"noWidth", true, QRect(10, 10, 0, 40)},
                                           NothingAddedCase{"noHeight", true, QRect(10, 10, 40, 0)}),
                         caseName);

} // namespace
