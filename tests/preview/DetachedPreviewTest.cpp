/*
 * Checks how detached preview windows are opened, filled, listed and closed, with a real item
 * table and a data folder in a temporary directory. DetachPreview works from what the main pane
 * shows, so its tests first build an item there and wait for it, while OpenPreview takes an item
 * ID and needs no main preview. The windows' context comes through a callback, so a test that
 * changes it does so before opening a window. Windows delete themselves on close, and that
 * deletion has to be processed before a test looks at what is left.
 */
#include "PreviewFixture.h"

#include "preview/DetachedPreviews.h"
#include "preview/PreviewBrowser.h"
#include "preview/PreviewPane.h"
#include "preview/TfrmPreview.h"
#include "common/TuckloError.h"
#include "store/ItemFiles.h"
#include "store/ItemTable.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace {

// A main preview over a real item table and data folder, and the detached windows opened from it.
class DetachedPreviewTest : public PreviewDataTest
{
protected:
    // The base must run first: it creates the folders and fills m_context, which then only lacks
    // the progress notice.
    void SetUp() override
    {
        PreviewDataTest::SetUp();
        m_context.progress = &m_notice;
        m_main.resize(400, 300);
    }

    // item() puts a running number of its own into the record, so later lookups must use the ID
    // returned here and not m_lastId.
    qint64 add(const QString &caption, qint32 type, const QString &content = {})
    {
        return m_table.append(item(caption, type, content)); // the table gives the ID
    }
    // The ID must be in the table, because the found record is dereferenced unchecked. A failed
    // ASSERT ends only this helper; the calling test carries on.
    void showInMain(qint64 id)
    {
        m_main.BuildPreview(*m_table.findById(id), m_context);
        ASSERT_TRUE(waitUntilBuilt(m_main));
    }

    // QPlainTextEdit hands its text back with plain line feeds, so content stored as "milk\r\n" is
    // expected as "milk\n".
    static QString textOf(const TfrmPreview *window)
    {
        return window->findChild<QPlainTextEdit *>(QStringLiteral("mClipboardItemContent"))->toPlainText();
    }
    // The iterator goes depth first, parent before children, and flattens the tree: Project
    // holding src holding main.cpp gives Project, src, main.cpp. Nesting itself is therefore not
    // compared, only names and order.
    static QStringList treeOf(const QWidget *window)
    {
        QStringList names;
        auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("tvItem"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            names << (*it)->text(0);
        return names;
    }
    // Lets windows closed by the user free themselves.
    static void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    RecordingNotice m_notice;
    ItemTable m_table;
    PreviewPane m_main;
    // Declared last because it is given the table and the main pane: members are built in this
    // order and destroyed in reverse. The callback returns m_context as it stands at the time of
    // the call, so a flag set in a test reaches the windows opened afterwards.
    DetachedPreviews m_detached{m_table, m_main, [this] { return m_context; }};
};

TEST_F(DetachedPreviewTest, WindowIsAToolWindowOfTheDesignedSizeInTheScreenCentre)
{
    const qint64 id = add(QStringLiteral("Shopping list"), ctText, QStringLiteral("Shopping list\r\nmilk\r\n"));
    showInMain(id);
    TfrmPreview *window = m_detached.DetachPreview();
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Shopping list"));
    EXPECT_EQ(window->size(), QSize(TfrmPreview::DesignedClientWidth, TfrmPreview::DesignedClientHeight));
    // windowType() leaves out the hint flags, so further window flags do not disturb this
    // comparison.
    EXPECT_EQ(window->windowType(), Qt::Tool);
    // Closing such a window also destroys it, which is why the tests that close windows hold them
    // in a QPointer.
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(window->isVisible());
    // The Manhattan length adds both offsets: 2 across and 2 down still passes, 3 across and 2
    // down does not.
    const QPoint offCentre =
        window->frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 4); // the frame's border rounds
    EXPECT_EQ(window->tag(), 0);
    EXPECT_EQ(window->pane().role(), PreviewPane::Role::Detached);
    EXPECT_EQ(textOf(window), QStringLiteral("Shopping list\nmilk\n"));
}

// What a detached window shows and leaves out, next to the main preview.
TEST_F(DetachedPreviewTest, DetachCopiesTheMainPreviewWithoutVersionsOrEditing)
{
    write(QStringLiteral("data/plan.txt"), "current plan");
    // Gives plan.txt an older version. Without one, the hidden versions box of the detached window
    // would prove nothing.
    write(QStringLiteral("data/QuillonSettings/Versions/0;plan.txt"), "older plan");
    write(QStringLiteral("data/Project/src/main.cpp"), "x");
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(data() + QStringLiteral("shot.png")));

    // The two viewers are separate fields because rich text differs: a page in the main preview,
    // plain text in the detached window.
    struct Case
    {
        const char *name;
        qint64 id;
        PreviewPane::Viewer mainViewer;
        PreviewPane::Viewer detachedViewer;
        std::function<void(const TfrmPreview *)> check;
    };
    // The add() calls run while the array is being filled, so all items are in the table before
    // the first preview is built.
    const Case cases[] = {
        {"rich text is copied as plain text",
         add(QStringLiteral("Bold"), ctRichText, QStringLiteral("{\\rtf1 {\\b Bold} word\\par}")),
         PreviewPane::Viewer::Page, PreviewPane::Viewer::Text,
         [](const TfrmPreview *w) { EXPECT_EQ(textOf(w).trimmed(), QStringLiteral("Bold word")); }},
        {"stored file without its versions", add(QStringLiteral("plan.txt"), ctFile), PreviewPane::Viewer::Text,
         PreviewPane::Viewer::Text,
         [](const TfrmPreview *w) {
             EXPECT_EQ(textOf(w), QStringLiteral("File Content:\ncurrent plan"));
             EXPECT_TRUE(w->findChild<QGroupBox *>()->isHidden());
         }},
        {"picture", add(QStringLiteral("shot.png"), ctPicture), PreviewPane::Viewer::Picture,
         PreviewPane::Viewer::Picture,
         [](const TfrmPreview *w) {
             // The pixmap must still have the 30 by 20 pixels of the saved file, not a size fitted
             // to the window.
             EXPECT_EQ(w->findChild<QWidget *>(QStringLiteral("imgClipboardItem"))
                           ->property("pixmap")
                           .value<QPixmap>()
                           .size(),
                       QSize(30, 20));
         }},
        {"folder tree", add(QStringLiteral("Project"), ctFolder), PreviewPane::Viewer::FolderTree,
         PreviewPane::Viewer::FolderTree,
         [](const TfrmPreview *w) {
             EXPECT_EQ(treeOf(w), (QStringList{"Project", "src", "main.cpp"}));
         }},
        {"html item",
         add(QStringLiteral("Hello"), ctHTML, QStringLiteral("<html><body><b>Hello</b> page</body></html>")),
         PreviewPane::Viewer::Page, PreviewPane::Viewer::Page,
         [](const TfrmPreview *w) {
             EXPECT_EQ(w->findChild<PreviewBrowser *>()->toPlainText().trimmed(), QStringLiteral("Hello page"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showInMain(c.id);
        // Checked before detaching, so that a wrong viewer in the main preview is not mistaken for
        // a fault of the copy.
        ASSERT_EQ(m_main.visibleViewer(), c.mainViewer);
        TfrmPreview *window = m_detached.DetachPreview();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), m_table.findById(c.id)->caption);
        // The mode follows the item and not the viewer: the rich text window keeps ctRichText
        // although it shows plain text.
        EXPECT_EQ(window->mode(), m_table.findById(c.id)->contentType);
        EXPECT_EQ(window->pane().visibleViewer(), c.detachedViewer);
        c.check(window);
        // StartEditing reports its refusal, whereas StartAdding is judged by its effect: the edit
        // mode stays None and the save button stays hidden.
        EXPECT_FALSE(window->pane().StartEditing());
        window->pane().StartAdding();
        EXPECT_EQ(window->pane().editMode(), PreviewPane::EditMode::None);
        EXPECT_TRUE(window->findChild<QPushButton *>(QStringLiteral("btnSaveChanges"))->isHidden());
    }
    // The main preview still shows its own versions.
    showInMain(m_table.findByCaption(QStringLiteral("plan.txt"), Qt::CaseSensitive));
    // isVisible() would also need visible parents, and these tests never show m_main on screen;
    // isHidden() asks about the box alone.
    EXPECT_FALSE(m_main.findChild<QGroupBox *>()->isHidden());
}

TEST_F(DetachedPreviewTest, EmailAddressesAndEmptyPreviewsAreNotDetached)
{
    const qint64 address = add(QStringLiteral("someone@example.org"), ctLink);
    showInMain(address);
    EXPECT_FALSE(m_detached.canDetach());
    // The same item is turned down in two ways: DetachPreview returns null, while OpenPreview
    // throws.
    EXPECT_EQ(m_detached.DetachPreview(), nullptr);
    EXPECT_THROW(m_detached.OpenPreview(address), TuckloError);

    m_main.ClearPreview();
    EXPECT_FALSE(m_detached.canDetach());
    EXPECT_EQ(m_detached.DetachPreview(), nullptr);
    // Also covers the OpenPreview call that threw: it must not leave a window in the list.
    EXPECT_TRUE(m_detached.openWindows().isEmpty());
}

TEST_F(DetachedPreviewTest, TwoWindowsOfOneItemCloseIndependently)
{
    const qint64 id = add(QStringLiteral("twice"), ctText, QStringLiteral("twice\r\n"));
    showInMain(id);
    // A QPointer becomes null when its window is destroyed, so deletion can be checked without
    // touching freed memory.
    QPointer<TfrmPreview> first = m_detached.DetachPreview();
    QPointer<TfrmPreview> second = m_detached.OpenPreview(id);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(m_detached.openWindows().size(), 2);

    // close() only schedules the deletion. No event loop is running here, so without the next call
    // first would not yet be null.
    first->close();
    processDeferredDeletes();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(m_detached.openWindows(), QList<TfrmPreview *>{second.data()});
    EXPECT_EQ(m_main.visibleViewer(), PreviewPane::Viewer::Text); // the main preview is left as it was

    // No deferred deletes are processed before the next check, so closeAll has to destroy the
    // windows before it returns.
    m_detached.closeAll();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(m_detached.DetachPreview(), nullptr); // the program is ending: no new windows
}

TEST_F(DetachedPreviewTest, DeletingTheItemLeavesItsWindowAsItIs)
{
    write(QStringLiteral("data/notes.txt"), "kept in the window");
    const qint64 file = add(QStringLiteral("notes.txt"), ctFile);
    const qint64 text = add(QStringLiteral("note"), ctText, QStringLiteral("note\r\nbody\r\n"));
    QPointer<TfrmPreview> fileWindow = m_detached.OpenPreview(file);
    // OpenPreview may return before the file has been read. The wait is needed because the file is
    // removed below, and the window can only keep text it already holds.
    ASSERT_TRUE(fileWindow && waitUntilBuilt(fileWindow->pane()));
    showInMain(text);
    QPointer<TfrmPreview> textWindow = m_detached.DetachPreview();
    ASSERT_TRUE(fileWindow && textWindow);

    RemoveItemFiles(data(), false, ctFile, QStringLiteral("notes.txt"));
    ASSERT_TRUE(m_table.remove(file));
    ASSERT_TRUE(m_table.remove(text));
    m_main.ClearPreview();
    // Gives anything queued by the removals the chance to reach the windows before their text is
    // compared.
    QApplication::processEvents();

    EXPECT_EQ(textOf(fileWindow), QStringLiteral("File Content:\nkept in the window"));
    EXPECT_EQ(textOf(textWindow), QStringLiteral("note\nbody\n"));
    fileWindow->grab(); // draws without touching the gone item
    EXPECT_THROW(m_detached.OpenPreview(file), TuckloError);
    fileWindow->close();
    textWindow->close();
    processDeferredDeletes();
    EXPECT_TRUE(m_detached.openWindows().isEmpty());
}

TEST_F(DetachedPreviewTest, UnknownItemGivesAnErrorAndNoWindow)
{
    try {
        // The table is empty in this test, so any ID is unknown.
        m_detached.OpenPreview(4711);
        FAIL() << "no error";
    } catch (const TuckloError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("The item to preview no longer exists."));
    }
    EXPECT_TRUE(m_detached.openWindows().isEmpty());
    // Looks past openWindows() for a window that was created but never listed. The cast gives null
    // for widgets of other types, so m_main does not count.
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmPreview *>(window), nullptr);
}

// The side bar's way: built from the stored data, under zipped storage from the archive,
// without emptying the temporary folder or changing the data folder.
TEST_F(DetachedPreviewTest, ZippedFolderItemIsUnpackedWithoutEmptyingTheTemporaryFolder)
{
    // Only the archive exists, with no plain Album folder beside it, so the tree can come from
    // nowhere else.
    writeZip(data() + zippedFolderName(QStringLiteral("Album")), {{"one.jpg", "x"}, {"sub/two.jpg", "x"}});
    // This has to be a path inside tempFolder, where the file is looked for again at the end.
    write(QStringLiteral("data/QuillonSettings/Temp/other.txt"), "the main preview's");
    m_context.zipFolder = true;
    // Lists the names at the top level only, enough to notice an Album folder unpacked next to its
    // archive.
    const QStringList dataBefore = QDir(data()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    TfrmPreview *window = m_detached.OpenPreview(add(QStringLiteral("Album"), ctFolder));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntilBuilt(window->pane()));
    // Folders come before files on each level: sub precedes one.jpg although it sorts after it by
    // name.
    EXPECT_EQ(treeOf(window), (QStringList{"Album", "sub", "two.jpg", "one.jpg"}));
    EXPECT_TRUE(QFileInfo::exists(m_context.folders.tempFolder + QStringLiteral("other.txt")));
    EXPECT_EQ(QDir(data()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), dataBefore);
}

TEST_F(DetachedPreviewTest, RightClicksReachOnlyTheDetachedPage)
{
    const qint64 id = add(QStringLiteral("Hello"), ctHTML, QStringLiteral("<html><body>Hello</body></html>"));
    showInMain(id);
    TfrmPreview *window = m_detached.DetachPreview();
    ASSERT_NE(window, nullptr);
    // With this policy the browser opens no menu and does not pass the request on to its parent;
    // the detached page keeps Qt's normal handling.
    EXPECT_EQ(m_main.findChild<PreviewBrowser *>()->contextMenuPolicy(), Qt::PreventContextMenu);
    EXPECT_EQ(window->findChild<PreviewBrowser *>()->contextMenuPolicy(), Qt::DefaultContextMenu);
}

} // namespace
