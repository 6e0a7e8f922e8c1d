/*
 * Runs whole captures through a CaptureDispatcher and checks which rows land in the item table,
 * which item is reported as last copied, which notices show and what is stored on disk. A test
 * fills the fake clipboard, calls HandleClipboardChange() or HandleSnapshot(), then reads the
 * table and the recording views. A failed try does not block: the next one runs from the event
 * loop, so tests that make tries fail wait with passEnds() or use the HandleSnapshot() call that
 * waits by itself. Parameterised tests cross clipboard formats with settings, and good files with
 * an entry that cannot be stored.
 */
#include "capture/CaptureDispatcher.h"

#include "CaptureFixture.h"

#include "capture/CaptureSound.h"
#include "capture/FileCapture.h"
#include "capture/PictureCapture.h"
#include "capture/ZipFolder.h"
#include "common/TuckloError.h"
#include "platform/fake/FakeClipboard.h"
#include "settings/SettingsKeys.h"
#include "support/CaseNames.h"
#include "support/TestEnvironment.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Notes the path it is asked to play, so a test can tell silence (an empty list) from one sound
// and also check the full path.
class CountingSound final : public CaptureSound
{
public:
    void PlayCaptureSound(const QString &path) override { played.append(path); }
    QStringList played;
};

// The four numbers are byte offsets into this very block. The header is 105 bytes long, so
// StartHTML is 105; the fragment runs from 141 to 163, which is the 22 bytes of "<b>Bold words</b>
// here"; the block ends at 199. Changing a character means working the offsets out again.
const QByteArray htmlBlock =
    "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000199\r\nStartFragment:0000000141\r\nEndFragment:"
    "0000000163\r\n"
    "<html>\r\n<body>\r\n<!--StartFragment--><b>Bold words</b> here<!--EndFragment-->\r\n</body>\r\n</html>";

// The whole capture on a temporary data folder, with a fake clipboard and fake sources.
class CaptureDispatcherTest : public CaptureFixture
{
public:
    // Gives the tests a quiet start: the help link counts as added already, so it brings no extra
    // row, and retries follow without a delay.
    CaptureDispatcherTest()
    {
        // The base fixture makes just the data and temporary folders, so the versions folder has
        // to be made here.
        QDir().mkpath(folders.versionsFolder);
        settings.write(SettingKeys::FAQAdded, true);
        dispatcher.setRetryDelayMs(0);
    }

    // Builds a snapshot from format names that can be combined freely, as {"html", "rtf", "text",
    // "picture"} does for a spreadsheet. The checks do not exclude each other, and a misspelt name
    // is passed over silently, leaving that format off.
    ClipboardSnapshot snapshot(std::initializer_list<const char *> kinds,
                               const QString &text = QStringLiteral("Plain words"))
    {
        ClipboardSnapshot clip;
        for (const char *kind : kinds) {
            const QByteArray k(kind);
            if (k == "text") {
                clip.hasText = true;
                clip.text = text;
            }
            if (k == "html") {
                clip.hasHtml = true;
                clip.htmlFormat = htmlBlock;
            }
            if (k == "rtf") {
                clip.hasRtf = true;
                clip.rtf = "{\\rtf1\\ansi Rich \\b words\\b0\\par}";
            }
            if (k == "picture") {
                clip.hasPicture = true;
                clip.picture = TestPictures::filled({16, 12}, Qt::red, QImage::Format_ARGB32);
            }
            if (k == "files") {
                clip.hasFileList = true;
                clip.filePaths = {sourceFile()};
            }
        }
        return clip;
    }

    // Writes the file on first use and afterwards returns the same path, so repeated snapshots in
    // one test name the same unchanged file.
    QString sourceFile()
    {
        const QString path = m_source.path() + QStringLiteral("/report.txt");
        if (!QFile::exists(path))
            TestEnvironment::writeFile(path, "report");
        return path;
    }

    // Lets the waits between tries go by until the pass has ended.
    bool passEnds()
    {
        // qWaitFor() runs the event loop while it waits, which is what lets a pending retry happen
        // at all. It returns at once when no pass is running, and false when one is still running
        // after 5 seconds.
        return QTest::qWaitFor([this] { return !dispatcher.isBusy(); }, 5000);
    }

    // Makes tries fail on demand: with "(" as the exclusion list a capture throws, and writing the
    // empty value back lets the next try succeed. Tests switch it between two tries of the same
    // pass.
    void breakTheExclusionList(bool broken)
    {
        settings.writeString(QStringLiteral("General Settings"), QStringLiteral("AppsNotToStore"),
                             broken ? QStringLiteral("(") : QString());
    }

    // Lists the row types in table order. Pictures and files get an icon of their own, so their
    // type is ctFirstOwnIcon or some higher number; those are folded into ctFirstOwnIcon to keep
    // expectations independent of how many icons exist.
    QList<qint32> contentTypes() const
    {
        QList<qint32> types;
        for (const ItemRecord &record : table.rows())
            types << (record.contentType >= ctFirstOwnIcon ? ctFirstOwnIcon : record.contentType);
        return types;
    }

    // A temporary folder apart from the fixture's root, so the captured files lie outside the data
    // folder; paths inside that folder are refused by a capture.
    QTemporaryDir m_source;
    PictureCapture pictures{context, recorder};
    FileCapture files{context, recorder};
    FakeClipboard clipboard;
    CountingSound sound;
    // Has to stay below the four members its initialiser names, since members are built in the
    // order they are declared and destroyed in reverse.
    CaptureDispatcher dispatcher{context, CaptureDispatcher::Parts{clipboard, recorder, pictures, files, sound}};
};

// One mix of formats and settings with the rows it should leave. lastItemTouched tells whether the
// newest row counts as used and is reported to the views.
struct BranchCase
{
    const char *name;
    // A function and not a finished snapshot, because the parameters are made before a fixture
    // exists and a file list needs the fixture's temporary file.
    std::function<ClipboardSnapshot(CaptureDispatcherTest &)> clip;
    QList<std::pair<QString, QString>> settings;
    QList<qint32> expectedTypes;
    bool lastItemTouched;
};

class DispatcherBranchTest : public CaptureDispatcherTest, public ::testing::WithParamInterface<BranchCase>
{};

// Settings go in before the change is handled. Nothing is connected to the clipboard's changed
// signal in this test, so set() alone starts no pass and the handler is called by hand.
TEST_P(DispatcherBranchTest, KeepsWhatTheFormatsAndSettingsSay)
{
    const BranchCase &c = GetParam();
    for (const auto &[key, value] : c.settings)
        settings.writeString(QStringLiteral("General Settings"), key, value);
    clipboard.set(c.clip(*this));
    dispatcher.HandleClipboardChange();

    EXPECT_EQ(contentTypes(), c.expectedTypes);
    if (!c.expectedTypes.isEmpty()) {
        EXPECT_EQ(table.rows().last().timesUsed, c.lastItemTouched ? 1 : 0);
        // value(0) gives 0 when nothing was reported, so one comparison serves both outcomes. It
        // also fixes the order: where two rows are kept, the first id reported already belongs to
        // the last row.
        EXPECT_EQ(views.lastCopied.value(0), c.lastItemTouched ? table.rows().last().id : 0);
    }
}

// The rows follow a few rules: links and plain text have separate switches, an address is kept as
// a link even with text switched off, HTMLStore picks between HTML, text and both, and a snapshot
// may leave two rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatcherBranchTest,
    ::testing::Values(BranchCase{"plainText", [](auto &t) { return t.snapshot({"text"}); }, {}, {ctText}, true},
                      BranchCase{"link",
                                 [](auto &t) { return t.snapshot({"text"}, QStringLiteral("https://example.org/a")); },
                                 {},
                                 {ctLink},
                                 true},
                      BranchCase{"linkOff",
                                 [](auto &t) { return t.snapshot({"text"}, QStringLiteral("https://example.org/a")); },
                                 {{QStringLiteral("CopyURLs"), QStringLiteral("0")}},
                                 {},
                                 false},
                      BranchCase{"addressWithTextOff",
                                 [](auto &t) { return t.snapshot({"text"}, QStringLiteral("ada@example.org")); },
                                 {{QStringLiteral("CopyText"), QStringLiteral("0")}},
                                 {ctLink},
                                 true},
                      BranchCase{"textOff",
                                 [](auto &t) { return t.snapshot({"text"}); },
                                 {{QStringLiteral("CopyText"), QStringLiteral("0")}},
                                 {},
                                 false},
                      BranchCase{"htmlStoreHtml",
                                 [](auto &t) {
                                     // HTMLStore 0: the text offered beside the HTML gets no row.
                                     return t.snapshot({"html", "text"});
                                 },
                                 {{QStringLiteral("HTMLStore"), QStringLiteral("0")}},
                                 {ctHTML},
                                 true},
                      BranchCase{"htmlStoreText",
                                 [](auto &t) {
                                     // HTMLStore 1: the text is kept but not touched, so timesUsed
                                     // stays 0 and no id is reported. The sound test further down
                                     // uses this same setting to get a silent capture.
                                     return t.snapshot({"html", "text"});
                                 },
                                 {{QStringLiteral("HTMLStore"), QStringLiteral("1")}},
                                 {ctText},
                                 false},
                      BranchCase{"htmlStoreBoth",
                                 [](auto &t) {
                                     // HTMLStore 2: HTML comes first and text second, so the text
                                     // row is the one that is touched and reported.
                                     return t.snapshot({"html", "text"});
                                 },
                                 {{QStringLiteral("HTMLStore"), QStringLiteral("2")}},
                                 {ctHTML, ctText},
                                 true},
                      BranchCase{"textWithRichText",
                                 [](auto &t) {
                                     // The plain text gets no row beside the rich text; it serves
                                     // as the source of the caption, which a separate test checks.
                                     return t.snapshot({"rtf", "text"}, QStringLiteral("Rich words\r\nmore"));
                                 },
                                 {},
                                 {ctRichText},
                                 true},
                      BranchCase{"textWithPicture",
                                 [](auto &t) {
                                     // Two rows, with the text before the picture.
                                     return t.snapshot({"text", "picture"});
                                 },
                                 {},
                                 {ctText, ctFirstOwnIcon},
                                 true},
                      BranchCase{"pictureWithFiles",
                                 [](auto &t) {
                                     // What counts here is the number of rows: a picture and a
                                     // file list offered together leave one item, not two.
                                     return t.snapshot({"picture", "files"});
                                 },
                                 {},
                                 {ctFirstOwnIcon},
                                 true},
                      BranchCase{"spreadsheet",
                                 [](auto &t) {
                                     // Four formats shrink to two rows: HTML stands for the words,
                                     // so neither rich text nor plain text is kept, and the
                                     // picture follows.
                                     return t.snapshot({"html", "rtf", "text", "picture"});
                                 },
                                 {},
                                 {ctHTML, ctFirstOwnIcon},
                                 true},
                      BranchCase{"fileList", [](auto &t) { return t.snapshot({"files"}); }, {}, {ctFirstOwnIcon}, true},
                      BranchCase{"captureOff",
                                 [](auto &t) { return t.snapshot({"text"}); },
                                 {{QStringLiteral("ClipboardAsSource"), QStringLiteral("0")}},
                                 {},
                                 false}),
    caseName);

// The caption stops at the first line break: "Rich words\r\nmore" gives "Rich words".
TEST_F(CaptureDispatcherTest, RichTextTakesTheFirstLineOfThePlainTextAsCaption)
{
    clipboard.set(snapshot({"rtf", "text"}, QStringLiteral("Rich words\r\nmore")));
    dispatcher.HandleClipboardChange();
    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(table.at(0).caption, QStringLiteral("Rich words"));
}

// Both copies come down to the same stored text: outer white space is trimmed and one "\r\n" is
// added, so "  same words \n" and "same words" both become "same words\r\n". The second copy then
// finds the first row, raises timesUsed from 1 to 2 and reports the same id again.
TEST_F(CaptureDispatcherTest, CopyingKeptTextAgainOnlyTouchesIt)
{
    clipboard.setText(QStringLiteral("  same words \n"));
    dispatcher.HandleClipboardChange();
    clock.advanceSecs(60);
    clipboard.setText(QStringLiteral("same words"));
    dispatcher.HandleClipboardChange();

    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(table.at(0).theContent, QStringLiteral("same words\r\n"));
    EXPECT_EQ(table.at(0).timesUsed, 2);
    EXPECT_EQ(views.lastCopied, (QList<qint64>{table.at(0).id, table.at(0).id}));
}

// Pins down the number of tries in a pass, which is three. With two failing reads the third try
// keeps the item and stays quiet; with three the pass gives up, keeps nothing and shows one notice
// for 10000 ms.
TEST_F(CaptureDispatcherTest, ThreeFailedTriesShowTheAlertAndTwoDoNot)
{
    clipboard.current = snapshot({"text"}, QStringLiteral("after two failures"));
    clipboard.failingSnapshots = 2;
    dispatcher.HandleClipboardChange();
    ASSERT_TRUE(passEnds());
    EXPECT_EQ(table.count(), 1);
    EXPECT_TRUE(views.notices.isEmpty());

    clipboard.current = snapshot({"text"}, QStringLiteral("never read"));
    clipboard.failingSnapshots = 3;
    dispatcher.HandleClipboardChange();
    ASSERT_TRUE(passEnds());
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(views.notices, QStringList{QStringLiteral("Tucklo failed to keep the last item")});
    EXPECT_EQ(views.noticeTimes, QList<int>{10000});
}

// A path of a file list that can never be kept, in each of its kinds.
struct BadEntryCase
{
    const char *name;
    // Creates the entry at the given path. It runs after the good files were kept once, so the bad
    // path turns up just in the second list.
    std::function<void(const QString &path)> make;
};

class CaptureDispatcherBadEntryTest : public CaptureDispatcherTest, public ::testing::WithParamInterface<BadEntryCase>
{};

// Keeps a list of two files, changes both, then keeps a list with a bad entry in the middle. The
// bad entry causes retries of the pass, and those must neither add rows for the good files nor
// push out their versions, while the entry behind the bad one must still be reached.
TEST_P(CaptureDispatcherBadEntryTest, AFileListWithOneBadEntryKeepsEveryGoodEntryOnce)
{
    for (const bool zipped : {false, true}) {
        SCOPED_TRACE(zipped ? "zipped storage" : "plain storage");
        // Both storage modes share one fixture, so the table, the versions and the stored files of
        // the earlier round are cleared by hand below; otherwise names from plain storage would
        // clash in the zipped round.
        QTemporaryDir source;
        const auto path = [&](const char *relative) {
            return source.path() + QLatin1Char('/') + QLatin1String(relative);
        };
        table.clear();
        // This removes the versions folder itself as well, so the versions read further down also
        // show that a capture makes it again.
        QDir(folders.versionsFolder).removeRecursively();
        for (const QString &file : QDir(folders.dataFolder).entryList(QDir::Files))
            QFile::remove(folders.dataFolder + file);
        settings.write(SettingKeys::ZipFolder, zipped);
        // 2 means the stored copy and one version. A retry that made a version of unchanged
        // content would therefore replace "a1" with "a2" at once and be noticed.
        settings.write(SettingKeys::FileVersionsToKeep, 2);
        // The ASSERT inside leaves just this lambda: a pass that does not end marks the test as
        // failed, but the test body carries on.
        const auto keepList = [&](const QStringList &paths) {
            ClipboardSnapshot clip;
            clip.hasFileList = true;
            clip.filePaths = paths;
            clipboard.set(clip);
            dispatcher.HandleClipboardChange();
            ASSERT_TRUE(passEnds());
        };
        // Reads a stored file in either mode. When zipped, "a.txt" lies in "a.txt-File.zip" under
        // the entry name "a.txt" and is unpacked into a temporary folder that is gone again on
        // return.
        const auto stored = [&](const QString &name) {
            const QString plain = folders.dataFolder + name;
            if (!zipped)
                return TestEnvironment::readFile(plain);
            QTemporaryDir unpacked;
            ExtractArchiveEntry(plain + QStringLiteral("-File.zip"), name, unpacked.path() + QStringLiteral("/x"));
            return TestEnvironment::readFile(unpacked.path() + QStringLiteral("/x"));
        };
        // Versions are plain files in both modes, and number 0 is the newest.
        const auto versionZero = [&](const QString &name) {
            return TestEnvironment::readFile(folders.versionsFolder + QStringLiteral("0;") + name);
        };
        TestEnvironment::writeFile(path("a.txt"), "a1");
        TestEnvironment::writeFile(path("b.txt"), "b1");
        keepList({path("a.txt"), path("b.txt")});
        ASSERT_EQ(table.count(), 2);

        // Both change; a third file clashes with the first by name and gets a number.
        TestEnvironment::writeFile(path("a.txt"), "a2");
        TestEnvironment::writeFile(path("b.txt"), "b2");
        TestEnvironment::writeFile(path("other/a.txt"), "other");
        GetParam().make(path("bad"));
        // Drops notices from the first list, so the count at the end belongs to the second list
        // alone.
        views.notices.clear();
        // The order matters: "bad" stands before b.txt, so a pass that stopped at the failure
        // would leave b.txt at "b1".
        keepList({path("a.txt"), path("other/a.txt"), path("bad"), path("b.txt")});

        EXPECT_EQ(table.count(), 3) << "every good entry once";
        EXPECT_EQ(stored(QStringLiteral("a.txt")), "a2");
        EXPECT_EQ(versionZero(QStringLiteral("a.txt")), "a1") << "the retries left the version alone";
        EXPECT_EQ(stored(QStringLiteral("b.txt")), "b2") << "the entry after the bad one is kept";
        EXPECT_EQ(versionZero(QStringLiteral("b.txt")), "b1");
        EXPECT_EQ(stored(QStringLiteral("a1.txt")), "other");
        // One notice for the whole pass, not one for each failed try.
        EXPECT_EQ(views.notices.count(QStringLiteral("Tucklo failed to keep the last item")), 1);
    }
}

// Three things a copy cannot read: a link whose target does not exist, a socket, and a file that
// opens but fails while being read.
INSTANTIATE_TEST_SUITE_P(
    BadEntries, CaptureDispatcherBadEntryTest,
    ::testing::Values(BadEntryCase{"DanglingLink",
                                   [](const QString &path) { QFile::link(path + QStringLiteral(".gone"), path); }},
                      BadEntryCase{"Socket",
                                   [](const QString &path) {
                                       // bind() creates the socket in the file system, and the
                                       // entry stays there after the descriptor is closed.
                                       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                                       sockaddr_un address{};
                                       address.sun_family = AF_UNIX;
                                       const QByteArray name = QFile::encodeName(path);
                                       // Strictly less, so that at least one zero byte of the
                                       // cleared address is left to end the name.
                                       ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
                                       std::copy(name.begin(), name.end(), address.sun_path);
                                       ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)),
                                                 0);
                                       ::close(fd);
                                   }},
                      // Reading it fails part-way with an input/output error, for root too.
                      BadEntryCase{"UnreadableFile",
                                   [](const QString &path) { QFile::link(QStringLiteral("/proc/self/mem"), path); }}),
    caseName);

// A notice shown during the file pass is used to change the clipboard, which calls the handler
// while it is still at work. That call must not start a pass inside the running one, nor get lost:
// the text is kept afterwards, as the second row.
TEST_F(CaptureDispatcherTest, AChangeDuringAPassIsHandledOnceAfterIt)
{
    QObject::connect(&clipboard, &Clipboard::changed, &dispatcher, &CaptureDispatcher::HandleClipboardChange);
    views.onNotice = [this] {
        views.onNotice = nullptr;
        clipboard.setText(QStringLiteral("copied while files were copied"));
    };
    // The signal is connected here, so set() itself starts the pass. Both passes are over when it
    // returns, which is why no wait follows.
    clipboard.set(snapshot({"files"}));
    EXPECT_EQ(contentTypes(), (QList<qint32>{ctFirstOwnIcon, ctText}));
    // A second handling of the same change would raise this to 2.
    EXPECT_EQ(table.at(1).timesUsed, 1);
}

// While inactive, a readable text leaves no row. Once active, a snapshot with nothing but an
// unknown type leaves no row either, and the CopyFromWithin mark must survive it.
TEST_F(CaptureDispatcherTest, InactiveOrUnknownFormatsKeepNothingAndUnknownKeepsCopyFromWithin)
{
    dispatcher.setActive(false);
    clipboard.setText(QStringLiteral("while inactive"));
    dispatcher.HandleClipboardChange();
    EXPECT_EQ(table.count(), 0);

    dispatcher.setActive(true);
    dispatcher.CopyFromWithin = true;
    // Just the list of offered types is filled and no format flag is set, which is how an unknown
    // format looks to the dispatcher.
    ClipboardSnapshot privateOnly;
    privateOnly.offeredTypes = {QStringLiteral("application/x-private")};
    clipboard.set(privateOnly);
    dispatcher.HandleClipboardChange();
    EXPECT_EQ(table.count(), 0);
    EXPECT_TRUE(dispatcher.CopyFromWithin);
}

// The first pass adds two rows, the copy at 0 and the link at 1, and sets FAQAdded; the second
// pass then adds just its own row at 2. The link keeps timesUsed 0 because the user did not copy
// it.
TEST_F(CaptureDispatcherTest, TheHelpLinkIsAddedOnceUntouched)
{
    settings.write(SettingKeys::FAQAdded, false);
    clipboard.setText(QStringLiteral("first copy"));
    dispatcher.HandleClipboardChange();
    clipboard.setText(QStringLiteral("second copy"));
    dispatcher.HandleClipboardChange();

    ASSERT_EQ(table.count(), 3);
    EXPECT_EQ(table.at(1).contentType, ctLink);
    EXPECT_TRUE(table.at(1).theContent.toString().endsWith(QStringLiteral("faq.html")));
    EXPECT_EQ(table.at(1).timesUsed, 0);
    EXPECT_TRUE(settings.read(SettingKeys::FAQAdded));
    // Newest first, the user's own first copy stands above the help item.
    EXPECT_LT(table.at(1).lastUsed, table.at(0).lastUsed);
}

// A file name in SoundFile is looked up in the settings folder. The first capture keeps its text
// untouched because HTMLStore is 1, and that kind of capture stays silent; the plain text after it
// plays the sound once.
TEST_F(CaptureDispatcherTest, TheSoundPlaysOnlyWithoutTheSkipMark)
{
    settings.write(SettingKeys::PlaySound, true);
    settings.write(SettingKeys::SoundFile, QStringLiteral("ding.wav"));
    settings.write(SettingKeys::HTMLStore, 1);
    clipboard.set(snapshot({"html", "text"}));
    dispatcher.HandleClipboardChange();
    EXPECT_TRUE(sound.played.isEmpty());

    clipboard.setText(QStringLiteral("with sound"));
    dispatcher.HandleClipboardChange();
    EXPECT_EQ(sound.played, QStringList{folders.settingsFolder + QStringLiteral("ding.wav")});
}

} // namespace

namespace {
// An error inside a pass ends in a notice and not in an exception from the handler. FAQAdded must
// stay false after the failure, or the help link would be lost for good; once the list is mended,
// one call adds both the text and the link.
TEST_F(CaptureDispatcherTest, AFailingPassNeverEscapesTheHandler)
{
    settings.write(SettingKeys::FAQAdded, false);
    settings.writeString(QStringLiteral("General Settings"), QStringLiteral("AppsNotToStore"), QStringLiteral("("));
    clipboard.setText(QStringLiteral("kept once the list is mended"));
    EXPECT_NO_THROW(dispatcher.HandleClipboardChange());
    ASSERT_TRUE(passEnds());
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(views.notices, QStringList{QStringLiteral("Tucklo failed to keep the last item")});
    EXPECT_FALSE(settings.read(SettingKeys::FAQAdded));

    settings.writeString(QStringLiteral("General Settings"), QStringLiteral("AppsNotToStore"), QString());
    dispatcher.HandleClipboardChange();
    EXPECT_EQ(table.count(), 2);
    EXPECT_TRUE(settings.read(SettingKeys::FAQAdded));
}
} // namespace

namespace {
// The handler must return after the first failed try and leave the 50 ms wait to the event loop.
// The zero timer proves it: its function can run just when events are processed, so it stays false
// if the wait blocks.
TEST_F(CaptureDispatcherTest, AFailedTryWaitsWithoutHoldingUpTheProgram)
{
    dispatcher.setRetryDelayMs(50);
    clipboard.current = snapshot({"text"}, QStringLiteral("kept on the second try"));
    clipboard.failingSnapshots = 1;
    bool programRan = false;
    QTimer::singleShot(0, [&programRan] { programRan = true; });

    dispatcher.HandleClipboardChange();
    EXPECT_EQ(table.count(), 0) << "the handler returned before the wait was over";
    EXPECT_TRUE(dispatcher.isBusy());

    ASSERT_TRUE(passEnds());
    EXPECT_TRUE(programRan) << "events were handled during the wait";
    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(table.at(0).theContent, QStringLiteral("kept on the second try\r\n"));
    EXPECT_EQ(views.lastCopied, QList<qint64>{table.at(0).id});
    EXPECT_TRUE(views.notices.isEmpty());
}

// A request fails its first try and waits. During that wait a second answering call is refused
// with an exception, and a clipboard change is put off until the request is done, so the request
// takes row 0 and the copied text row 1.
TEST_F(CaptureDispatcherTest, AChangeDuringTheWaitOfASnapshotIsHandledAfterIt)
{
    QObject::connect(&clipboard, &Clipboard::changed, &dispatcher, &CaptureDispatcher::HandleClipboardChange);
    breakTheExclusionList(true);
    ClipboardSnapshot request;
    request.hasText = true;
    request.text = QStringLiteral("sent by a request");
    // Empty means not answered yet, which an id of 0 could not express.
    std::optional<qint64> answered;

    dispatcher.HandleSnapshot(request, [&answered](qint64 id) { answered = id; });
    ASSERT_FALSE(answered.has_value());
    EXPECT_THROW(dispatcher.HandleSnapshot(request), TuckloError);
    // Mending the list does nothing by itself: even with a delay of 0 the next try needs the event
    // loop, which runs again in passEnds().
    breakTheExclusionList(false);
    clipboard.setText(QStringLiteral("copied meanwhile"));
    EXPECT_EQ(table.count(), 0) << "no pass runs inside another";

    ASSERT_TRUE(passEnds());
    ASSERT_EQ(table.count(), 2);
    EXPECT_EQ(table.at(0).theContent, QStringLiteral("sent by a request\r\n"));
    EXPECT_EQ(answered, table.at(0).id);
    EXPECT_EQ(table.at(1).theContent, QStringLiteral("copied meanwhile\r\n"));
    EXPECT_EQ(views.lastCopied, (QList<qint64>{table.at(0).id, table.at(1).id}));
}

// The call without a callback has to return an id, so it handles events itself until the pass
// ends.
TEST_F(CaptureDispatcherTest, TheAnsweringSnapshotCallReturnsTheItemKeptOnARetry)
{
    breakTheExclusionList(true);
    // The test runs no events of its own, so this timer can fire just inside HandleSnapshot(),
    // after the first try has failed.
    QTimer::singleShot(0, [this] { breakTheExclusionList(false); });
    ClipboardSnapshot request;
    request.hasText = true;
    request.text = QStringLiteral("sent by a request");

    const qint64 id = dispatcher.HandleSnapshot(request);

    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(id, table.at(0).id);
    EXPECT_FALSE(dispatcher.isBusy());
}
} // namespace
