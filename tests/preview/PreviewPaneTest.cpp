/*
 * Drives one PreviewPane with items and stored files and reads back what its child widgets, found
 * by object name, then hold. PreviewFixture.h supplies the folders, the context and the helpers
 * that write files and make items. Items that carry their own content are checked straight after
 * BuildPreview returns, while previews read from documents, archives, plain files or folders need
 * waitUntilBuilt first, or the old contents would be compared. Signals are caught by a SignalLog,
 * which has to be connected before the action that emits them. The tests with huge contents also
 * time the build together with one round of event handling.
 */
#include "PreviewFixture.h"

#include "preview/PreviewBrowser.h"
#include "preview/PreviewPane.h"
#include "preview/TextViewer.h"
#include "store/ItemFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QListWidget>
#include <QTest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>

#include <functional>

namespace {

// Records every emission of one signal as the list of its arguments.
template <typename... Args>
class SignalLog
{
public:
    // The sender is passed as a pointer and the signal as a member function pointer whose
    // parameters have to match Args.
    template <typename Sender, typename Signal>
    SignalLog(Sender *sender, Signal signal)
    {
        // The lambda keeps a pointer to this log and the connection has no context object, so the
        // log must stay in place for as long as the sender can emit. A signal without arguments
        // adds an empty list, so size() still counts it.
        QObject::connect(sender, signal,
                         [this](Args... args) { m_calls << QVariantList{QVariant::fromValue(args)...}; });
    }
    qsizetype size() const { return m_calls.size(); }
    const QVariantList &at(qsizetype index) const { return m_calls.at(index); }

private:
    QList<QVariantList> m_calls;
};

// The pane is a member, so it outlives the SignalLog objects that the tests create as locals and
// connect to it.
class PreviewPaneTest : public PreviewDataTest
{
protected:
    void SetUp() override
    {
        PreviewDataTest::SetUp();
        // A fixed size gives the layout a known width, so the tests that show the pane lay out and
        // draw under the same conditions.
        m_pane.resize(400, 300);
    }

    // The editor hands its text back with "\n" line breaks even when the item held "\r\n", so
    // expected values have to be written that way. The same editor serves previewing, editing and
    // adding.
    QString text() const
    {
        return m_pane.findChild<QPlainTextEdit *>(QStringLiteral("mClipboardItemContent"))->toPlainText();
    }
    PreviewBrowser *page() const { return m_pane.findChild<PreviewBrowser *>(QStringLiteral("wbClipboardItem")); }

    PreviewPane m_pane;
};

TEST_F(PreviewPaneTest, HtmlItemLoadsNoResourcesAndFollowsNoLinks)
{
    // The odd size of 7 by 3 works as a fingerprint: further down, a picture of any other size
    // proves that this file was not loaded.
    QImage picture(7, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString secret = folder() + QStringLiteral("secret.png");
    ASSERT_TRUE(picture.save(secret));
    // The local picture is named twice, as a file URL and as a bare path, because the two forms
    // reach the page as different URLs. One arg() call fills both, since it replaces every %1.
    const QString document =
        QStringLiteral("<html><body><img src=\"http://127.0.0.1:9/track.png\"><img src=\"file://%1\"><img src=\"%1\">"
                       "<a href=\"http://127.0.0.1:9/next\">Next</a></body></html>")
            .arg(secret);
    m_pane.BuildPreview(item(QStringLiteral("Next"), ctHTML, document), m_context);
    ASSERT_EQ(m_pane.visibleViewer(), PreviewPane::Viewer::Page);
    m_pane.show(); // pictures are asked for when the page is laid out and drawn
    QApplication::processEvents();

    EXPECT_TRUE(page()->toPlainText().contains(QStringLiteral("Next")));
    const QList<QUrl> &refused = page()->refusedResources();
    EXPECT_TRUE(refused.contains(QUrl(QStringLiteral("http://127.0.0.1:9/track.png"))));
    EXPECT_TRUE(refused.contains(QUrl::fromLocalFile(secret)));
    // The document may hold a pixmap, an image or nothing for a URL. In the last case
    // value<QImage>() yields a null image of size 0 by 0, which also differs from 7 by 3, so the
    // check holds whether the picture was replaced or left out.
    for (const QUrl &url : {QUrl::fromLocalFile(secret), QUrl(secret)}) {
        const QVariant shown = page()->document()->resource(QTextDocument::ImageResource, url);
        const QSize size =
            shown.typeId() == QMetaType::QPixmap ? shown.value<QPixmap>().size() : shown.value<QImage>().size();
        EXPECT_NE(size, picture.size()) << url.toString().toStdString();
    }

    SignalLog<QUrl> links(&m_pane, &PreviewPane::linkActivated);
    // Emitting the signal by hand stands for a click on the link, without having to find its
    // position on the page. The pane must pass the URL on through linkActivated, once, and leave
    // the page's source empty.
    emit page()->anchorClicked(QUrl(QStringLiteral("http://127.0.0.1:9/next")));
    ASSERT_EQ(links.size(), 1);
    EXPECT_TRUE(page()->source().isEmpty()); // the page stays where it is
}

TEST_F(PreviewPaneTest, StoredFilesShowByKind)
{
    // A .docx file is a zip archive with its text in word/document.xml. The single paragraph comes
    // out as "Quarterly" followed by a line break, without the "File Content:" heading that the
    // archive and the text file get.
    writeZip(data() + QStringLiteral("report.docx"),
             {{"word/document.xml", "<w:document xmlns:w=\"urn:w\"><w:p><w:t>Quarterly</w:t></w:p></w:document>"}});
    // The bytes begin like a zip entry but no valid archive follows, so the failure comes from
    // reading the archive and not from a missing file.
    write(QStringLiteral("data/damaged.docx"), "PK\x03\x04 and then nothing");
    writeZip(data() + QStringLiteral("bundle.zip"), {{"one.txt", "1"}, {"two/three.txt", "3"}});
    write(QStringLiteral("data/notes.txt"), "line one\nline two");
    // The length has to be given: the data starts with a zero byte, and without the 4 the array
    // would end there and the file would be empty.
    write(QStringLiteral("data/zero.bin"), QByteArray("\0abc", 4));

    struct Case
    {
        const char *caption;
        qint32 type;
        QString shown;
    };
    // The caption doubles as the file name in the data folder. For bundle.zip the names of the
    // entries are expected, not their contents, with the inner folder kept in "two/three.txt".
    const Case cases[] = {
        {"report.docx", ctFirstOwnIcon, QStringLiteral("Quarterly\n")},
        {"bundle.zip", ctFile, QStringLiteral("File Content:\none.txt\ntwo/three.txt")},
        {"notes.txt", ctText, QStringLiteral("File Content:\nline one\nline two")},
        {"zero.bin", ctFile, QStringLiteral("Cannot preview this file")},
    };
    for (const Case &c : cases) {
        m_pane.BuildPreview(item(QString::fromUtf8(c.caption), c.type), m_context);
        ASSERT_TRUE(waitUntilBuilt(m_pane)) << c.caption;
        EXPECT_EQ(m_pane.visibleViewer(), PreviewPane::Viewer::Text) << c.caption;
        EXPECT_EQ(text(), c.shown) << c.caption;
    }

    // Kept out of the table because only the start of the text is fixed: the message, a line
    // break, and then details that are not compared. The stored file must survive the failed
    // preview.
    m_pane.BuildPreview(item(QStringLiteral("damaged.docx"), ctFile), m_context);
    ASSERT_TRUE(waitUntilBuilt(m_pane));
    EXPECT_TRUE(text().startsWith(QStringLiteral("Cannot preview this file\n"))) << text().toStdString();
    EXPECT_TRUE(QFileInfo::exists(data() + QStringLiteral("damaged.docx")));
}

TEST_F(PreviewPaneTest, ZippedPictureIsUnpackedIntoTheTemporaryFolder)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString plain = data() + QStringLiteral("shot.png");
    ASSERT_TRUE(image.save(plain));
    ZipStoredFile(data(), plain);
    // Planted to show that the temporary folder is emptied before the new picture is unpacked
    // there. The path is spelled out here but read through tempFolder below; both must name the
    // same folder, or the last check would pass without proving anything.
    write(QStringLiteral("data/QuillonSettings/Temp/leftover.txt"), "old");
    m_context.zipFolder = true;

    m_pane.BuildPreview(item(QStringLiteral("shot.png"), ctPicture), m_context);
    ASSERT_TRUE(waitUntilBuilt(m_pane));
    EXPECT_EQ(m_pane.visibleViewer(), PreviewPane::Viewer::Picture);
    EXPECT_TRUE(QFileInfo::exists(m_context.folders.tempFolder + QStringLiteral("shot.png")));
    EXPECT_FALSE(QFileInfo::exists(m_context.folders.tempFolder + QStringLiteral("leftover.txt")));
}

TEST_F(PreviewPaneTest, DamagedArchiveOfZippedItemGivesAMessage)
{
    // The file gets the name under which a.txt is looked for in zipped storage, but holds only the
    // start of a zip end record. The preview then has to finish with the message instead of
    // staying in its building state.
    write(QStringLiteral("data/") + zippedFileName(QStringLiteral("a.txt")), "PK\x05\x06 broken");
    m_context.zipFolder = true;
    m_pane.BuildPreview(item(QStringLiteral("a.txt"), ctFile), m_context);
    ASSERT_TRUE(waitUntilBuilt(m_pane));
    EXPECT_TRUE(text().startsWith(QStringLiteral("Cannot preview this file"))) << text().toStdString();
}

TEST_F(PreviewPaneTest, FolderItemShowsItsTree)
{
    // The names are chosen so that alphabetical order alone would put README before src; finding
    // src first shows that folders precede files.
    write(QStringLiteral("data/Project/src/main.cpp"), "x");
    write(QStringLiteral("data/Project/README"), "x");
    m_pane.BuildPreview(item(QStringLiteral("Project"), ctFolder), m_context);
    ASSERT_TRUE(waitUntilBuilt(m_pane));

    ASSERT_EQ(m_pane.visibleViewer(), PreviewPane::Viewer::FolderTree);
    auto *tree = m_pane.findChild<QTreeWidget *>(QStringLiteral("tvItem"));
    QTreeWidgetItem *root = tree->topLevelItem(0);
    // Asserted, not just expected, because child(0) and child(1) are null when the entries are
    // missing and the next lines would dereference them.
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("src")); // folders first
    EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("main.cpp"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("README"));
}

// Row 0 of the list stands for the current file and the rows after it for earlier contents. A
// click previews a row and a double click asks to open it, but only for an earlier version.
TEST_F(PreviewPaneTest, VersionsListShowsAndPreviewsEarlierContents)
{
    write(QStringLiteral("data/plan.txt"), "current");
    write(QStringLiteral("data/QuillonSettings/Versions/0;plan.txt"), "older");
    // Belongs to another file name, so it must not be listed: the count below is 2 and not 3.
    write(QStringLiteral("data/QuillonSettings/Versions/0;other.txt"), "unrelated");
    m_pane.BuildPreview(item(QStringLiteral("plan.txt"), ctFile), m_context);
    ASSERT_TRUE(waitUntilBuilt(m_pane));

    auto *versions = m_pane.findChild<QListWidget *>(QStringLiteral("lvVersions"));
    ASSERT_EQ(versions->count(), 2);
    EXPECT_EQ(versions->item(1)->text(), QStringLiteral("0;plan.txt"));
    EXPECT_FALSE(versions->parentWidget()->isHidden());

    // A version is read from disk like any other file, so a click starts a new build that has to
    // end before the text is compared.
    emit versions->itemClicked(versions->item(1));
    ASSERT_TRUE(waitUntilBuilt(m_pane));
    EXPECT_EQ(text(), QStringLiteral("File Content:\nolder"));
    emit versions->itemClicked(versions->item(0));
    ASSERT_TRUE(waitUntilBuilt(m_pane));
    EXPECT_EQ(text(), QStringLiteral("File Content:\ncurrent"));

    SignalLog<QString> opens(&m_pane, &PreviewPane::openFileRequested);
    // Row 0 is double-clicked first. Since exactly one request is logged and it carries the path
    // of the old version, the current file has asked for nothing.
    emit versions->itemDoubleClicked(versions->item(0));
    emit versions->itemDoubleClicked(versions->item(1));
    ASSERT_EQ(opens.size(), 1);
    EXPECT_EQ(opens.at(0).at(0).toString(), m_context.folders.versionsFolder + QStringLiteral("0;plan.txt"));

    // A text item with its own content has no stored versions, so the rows of the previous item
    // must be gone as soon as BuildPreview returns.
    m_pane.BuildPreview(item(QStringLiteral("lonely.txt"), ctText, QStringLiteral("x")), m_context);
    EXPECT_EQ(versions->count(), 0);
}

TEST_F(PreviewPaneTest, TheVersionsListPreviewsWithSpaceAndOpensWithEnter)
{
    write(QStringLiteral("data/plan.txt"), "current");
    write(QStringLiteral("data/QuillonSettings/Versions/0;plan.txt"), "older");
    m_pane.BuildPreview(item(QStringLiteral("plan.txt"), ctFile), m_context);
    ASSERT_TRUE(waitUntilBuilt(m_pane));
    auto *versions = m_pane.findChild<QListWidget *>(QStringLiteral("lvVersions"));
    ASSERT_EQ(versions->count(), 2);
    // The keys act on the current row, so it has to be set before they are sent. Row 1 is the
    // earlier version, whose text differs from what is shown at this point.
    versions->setCurrentRow(1);

    QTest::keyClick(versions, Qt::Key_Space);
    ASSERT_TRUE(waitUntilBuilt(m_pane));
    EXPECT_EQ(text(), QStringLiteral("File Content:\nolder"));

    SignalLog<QString> opens(&m_pane, &PreviewPane::openFileRequested);
    QTest::keyClick(versions, Qt::Key_Return);
    ASSERT_EQ(opens.size(), 1);
    EXPECT_EQ(opens.at(0).at(0).toString(), m_context.folders.versionsFolder + QStringLiteral("0;plan.txt"));
}

// Media files need no waiting here: the viewer and the player's file are already set when
// BuildPreview or the click handler returns. The contents are not playable sound, as only the path
// handed to the player is checked.
TEST_F(PreviewPaneTest, MediaVersionsLoadIntoThePlayer)
{
    write(QStringLiteral("data/song.mp3"), "ID3 current");
    write(QStringLiteral("data/QuillonSettings/Versions/0;song.mp3"), "ID3 older");
    m_pane.BuildPreview(item(QStringLiteral("song.mp3"), ctFile), m_context);
    ASSERT_EQ(m_pane.visibleViewer(), PreviewPane::Viewer::Media);
    EXPECT_EQ(m_pane.playerFile(), data() + QStringLiteral("song.mp3"));

    auto *versions = m_pane.findChild<QListWidget *>(QStringLiteral("lvVersions"));
    ASSERT_EQ(versions->count(), 2);
    emit versions->itemClicked(versions->item(1));
    EXPECT_EQ(m_pane.playerFile(), m_context.folders.versionsFolder + QStringLiteral("0;song.mp3"));

    // Clearing must also take the file away from the player, not just hide the viewer.
    m_pane.ClearPreview();
    EXPECT_TRUE(m_pane.playerFile().isEmpty());
}

// One Save button ends both modes, and the signal depends on the mode: editedTextSaved with the
// item's id for an edit, newTextSaved for an addition, refreshRequested when nothing was typed.
// The three logs live through the whole test, so their counts also cover the earlier steps.
TEST_F(PreviewPaneTest, EditingAndAddingEndWithSaveChanges)
{
    auto *save = m_pane.findChild<QPushButton *>(QStringLiteral("btnSaveChanges"));
    auto *editor = m_pane.findChild<QPlainTextEdit *>(QStringLiteral("mClipboardItemContent"));
    SignalLog<qint64, QString> edited(&m_pane, &PreviewPane::editedTextSaved);
    SignalLog<QString> added(&m_pane, &PreviewPane::newTextSaved);
    SignalLog<> refresh(&m_pane, &PreviewPane::refreshRequested);

    const ItemRecord note = item(QStringLiteral("hello"), ctText, QStringLiteral("hello\r\n"));
    m_pane.BuildPreview(note, m_context);
    EXPECT_TRUE(editor->isReadOnly());
    ASSERT_TRUE(m_pane.StartEditing());
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_FALSE(save->isHidden());
    editor->setPlainText(QStringLiteral("hello again"));
    save->click();
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.at(0).at(0).toLongLong(), note.id);
    // The edited text is handed over just as it stands in the editor. Trimming shows only in the
    // adding step below, where "  new item \n" becomes "new item".
    EXPECT_EQ(edited.at(0).at(1).toString(), QStringLiteral("hello again"));
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_TRUE(save->isHidden());

    m_pane.StartAdding();
    editor->setPlainText(QStringLiteral("  new item \n"));
    save->click();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("new item"));

    // Saving an empty new item asks for a refresh. The count of 1 also proves that the two earlier
    // saves did not ask for one.
    m_pane.StartAdding();
    save->click();
    EXPECT_EQ(refresh.size(), 1);

    // Rich text cannot be edited in the pane: StartEditing refuses and must leave the mode at
    // None, so no half-started edit remains.
    m_pane.BuildPreview(item(QStringLiteral("rich"), ctRichText, QStringLiteral("{\\rtf1 rich}")), m_context);
    EXPECT_FALSE(m_pane.StartEditing());
    EXPECT_EQ(m_pane.editMode(), PreviewPane::EditMode::None);
}

// A text of this many characters as a log or a data dump copied whole.
QString hugeText(qsizetype characters)
{
    QString text;
    // The loop stops only after passing the wanted length. A line has 43 characters, so it
    // overshoots by at most 42, and the 64 spare characters avoid a new allocation at the end.
    text.reserve(characters + 64);
    for (int line = 0; text.size() < characters; ++line)
        text += QStringLiteral("line %1 of a long log, copied whole\r\n").arg(line, 8, 10, QLatin1Char('0'));
    text.truncate(characters);
    return text;
}

// The text as the text view gives it back: its line breaks as "\n".
QString asShown(QString text)
{
    // The text is taken by value, so replacing in place changes this copy and not the caller's
    // string.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

TEST_F(PreviewPaneTest, HugeTextItemShowsItsFirstPartAtOnce)
{
    // Built before the clock starts, so the time spent making 50 million characters does not count
    // towards the limit.
    const QString huge = hugeText(50'000'000);
    m_pane.show();
    QElapsedTimer shown;
    shown.start();
    m_pane.BuildPreview(item(QStringLiteral("line 00000000"), ctText, huge), m_context);
    QApplication::processEvents();    // laid out and drawn
    EXPECT_LT(shown.elapsed(), 1000); // the whole text took seconds

    EXPECT_EQ(text(), asShown(huge.left(TextViewer::FirstPartChars)));
    auto *note = m_pane.findChild<QLabel *>(QStringLiteral("lblPartShown"));
    ASSERT_NE(note, nullptr);
    // Both numbers are formatted by the default locale, as in the pane, so the digit grouping
    // matches on machines with other regional settings.
    EXPECT_EQ(note->text(),
              QStringLiteral("Only the first %1 of %2 characters are shown.")
                  .arg(QLocale().toString(TextViewer::FirstPartChars), QLocale().toString(50'000'000)));
    auto *showAll = m_pane.findChild<QPushButton *>(QStringLiteral("btnShowAll"));
    ASSERT_NE(showAll, nullptr);
    // isVisible() is true only when the parents are shown too, so this check relies on the pane
    // having been shown above.
    EXPECT_TRUE(showAll->isVisible());
    EXPECT_EQ(showAll->accessibleName(), QStringLiteral("Show all"));

    // A short text afterwards shows whole, without the offer.
    m_pane.BuildPreview(item(QStringLiteral("short"), ctText, QStringLiteral("short")), m_context);
    EXPECT_EQ(text(), QStringLiteral("short"));
    EXPECT_FALSE(showAll->isVisible());
}

TEST_F(PreviewPaneTest, TheRestOfALongTextIsShownOnRequestAndEditedWhole)
{
    // Three times the limit makes sure that the first part and the whole text differ, so each
    // check can tell which of them is shown.
    const QString longText = hugeText(TextViewer::FirstPartChars * 3);
    const ItemRecord record = item(QStringLiteral("line 00000000"), ctText, longText);
    auto *showAll = m_pane.findChild<QPushButton *>(QStringLiteral("btnShowAll"));
    m_pane.show();

    m_pane.BuildPreview(record, m_context);
    ASSERT_EQ(text(), asShown(longText.left(TextViewer::FirstPartChars)));
    showAll->click();
    EXPECT_EQ(text(), asShown(longText));
    EXPECT_FALSE(showAll->isVisible());

    // Editing starts from the whole text: the first part alone is never saved as the item.
    SignalLog<qint64, QString> edited(&m_pane, &PreviewPane::editedTextSaved);
    // Building the record again returns the editor to the first part, undoing the earlier click on
    // the button. StartEditing then has to load the rest by itself, and saving without a change
    // must hand over the whole text.
    m_pane.BuildPreview(record, m_context);
    ASSERT_TRUE(m_pane.StartEditing());
    m_pane.findChild<QPushButton *>(QStringLiteral("btnSaveChanges"))->click();
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.at(0).at(1).toString(), asShown(longText));
}

TEST_F(PreviewPaneTest, AHugeUnbrokenLineIsLaidOutAtOnceWhereverItIsShown)
{
    // No break anywhere, as in a data dump or one key held down: wrapped at word
    // boundaries, each case took from seconds to minutes.
    const QString line(600 * 1024, QLatin1Char('x'));
    write(QStringLiteral("data/line.txt"), line.toLatin1());
    auto *showAll = m_pane.findChild<QPushButton *>(QStringLiteral("btnShowAll"));
    auto *edit = m_pane.findChild<QPlainTextEdit *>(QStringLiteral("mClipboardItemContent"));
    // Each case pairs the action that is timed with a way to read the result. The reading happens
    // after the clock has been checked, so copying the text out does not count.
    struct Case
    {
        const char *name;
        std::function<void()> show;
        std::function<QString()> shown;
        QString expected;
    };
    // The order matters: the second case clicks the button offered by the first, and so works on
    // the item that the first one built.
    const Case cases[] = {
        {"a text item's first part", [&] { m_pane.BuildPreview(item(QStringLiteral("x"), ctText, line), m_context); },
         [&] { return text(); }, line.left(TextViewer::FirstPartChars)},
        {"the whole text item", [&] { showAll->click(); }, [&] { return text(); }, line},
        {"a rich text item",
         [&] {
             m_pane.BuildPreview(
                 item(QStringLiteral("x"), ctRichText, QStringLiteral("{\\rtf1 %1\\par}").arg(line.left(120 * 1024))),
                 m_context);
         },
         [&] { return page()->toPlainText().trimmed(); }, line.left(120 * 1024)},
        {"a text file",
         [&] {
             // A failed assertion inside this lambda leaves only the lambda. The loop goes on to
             // compare the text, which then reports the failure as well.
             m_pane.BuildPreview(item(QStringLiteral("line.txt"), ctFile), m_context);
             ASSERT_TRUE(waitUntilBuilt(m_pane));
         },
         [&] { return text(); }, QStringLiteral("File Content:\n") + line},
        {"a line pasted into a new text item",
         [&] {
             // Pasting takes another way into the editor than BuildPreview does, so it needs its
             // own case. StartAdding comes first to give an empty editor that can be written to.
             m_pane.StartAdding();
             QApplication::clipboard()->setText(line);
             edit->paste();
         },
         [&] { return text(); }, line},
    };
    m_pane.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        c.show();
        QApplication::processEvents(); // laid out and drawn
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(c.shown(), c.expected);
    }
}

TEST_F(PreviewPaneTest, AHugePageOrRichTextShowsItsFirstPartAtOnce)
{
    QString words;
    // The counter wraps at 1000, so the words repeat from word0 to word999 in runs of 7890
    // characters, about 253 runs in all. The start is therefore known, which the check on the
    // first words uses.
    for (int i = 0; words.size() < 2'000'000; ++i)
        words += QStringLiteral("word%1 ").arg(i % 1000);
    // The bold run spans the entire content, so the cut falls inside an open group or tag and the
    // shortened page must still be readable.
    const struct
    {
        const char *name;
        qint32 type;
        QString content;
    } cases[] = {
        {"rich text", ctRichText, QStringLiteral("{\\rtf1\\ansi {\\b %1}\\par}").arg(words)},
        {"an HTML page", ctHTML, QStringLiteral("<html><body><p><b>%1</b></p></body></html>").arg(words)},
    };
    m_pane.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        m_pane.BuildPreview(item(QStringLiteral("word0"), c.type, c.content), m_context);
        QApplication::processEvents();    // laid out and drawn
        EXPECT_LT(clock.elapsed(), 1000); // the whole took seconds
        ASSERT_EQ(m_pane.visibleViewer(), PreviewPane::Viewer::Page);
        const QString shown = page()->toPlainText();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("word0 word1 word2"))) << shown.left(80).toStdString();
        // The note is the last line of the page. Trimming comes first because a closing line break
        // would make the last section empty.
        const QString note = shown.trimmed().section(QLatin1Char('\n'), -1);
        // Only the two ends are compared, as the numbers between them depend on the limit and on
        // the locale.
        EXPECT_TRUE(note.startsWith(QStringLiteral("Only the first "))
                    && note.endsWith(QStringLiteral(" characters are shown; Open/Edit shows them all.")))
            << note.toStdString();
    }
}

TEST_F(PreviewPaneTest, TextRichTextAndLinkItems)
{
    // The closing line break belongs to the item's text and must survive the preview.
    m_pane.BuildPreview(item(QStringLiteral("plain"), ctText, QStringLiteral("plain\r\ntext\r\n")), m_context);
    EXPECT_EQ(text(), QStringLiteral("plain\r\ntext\r\n").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    m_pane.BuildPreview(item(QStringLiteral("Bold"), ctRichText, QStringLiteral("{\\rtf1 {\\b Bold} word\\par}")),
                        m_context);
    ASSERT_EQ(m_pane.visibleViewer(), PreviewPane::Viewer::Page);
    EXPECT_EQ(page()->toPlainText().trimmed(), QStringLiteral("Bold word"));

    // A link item carries its address in the caption. "<c>" must appear as typed, which shows that
    // the address is escaped and not read as a tag.
    m_pane.BuildPreview(item(QStringLiteral("https://example.org/a?b=<c>"), ctLink), m_context);
    ASSERT_EQ(m_pane.visibleViewer(), PreviewPane::Viewer::Page);
    EXPECT_EQ(page()->toPlainText().trimmed(), QStringLiteral("https://example.org/a?b=<c>"));
    EXPECT_TRUE(page()->refusedResources().isEmpty());
}

} // namespace
