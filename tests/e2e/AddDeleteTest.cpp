/*
 * Drives the real program by mouse, keyboard and command line, and checks that deleting and
 * capturing change both its history and the files in its data folder. The deletion tests write a
 * history to the disk with the store classes and then start the program on it, so the seeding has
 * to come before the start. The program reacts in its own process and time, so the tests wait for
 * a window or an item count before they check the result.
 */
#include "RunningProgram.h"
#include "WindowLayout.h"

#include "store/ContainerStore.h"
#include "store/ItemTable.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");
// The anchors matter: without them this pattern would also match the main window, whose title
// begins with the same word.
const QString messageBoxTitle = QStringLiteral("^Tucklo$");
const QString captureWindowTitle = QStringLiteral("^Add Image Item$");
const QString general = QStringLiteral("General Settings");

QStringList captions(const QJsonArray &items)
{
    QStringList result;
    for (const QJsonValue &item : items)
        result << item.toObject().value(QStringLiteral("Caption")).toString();
    return result;
}

// The real program on a fresh home folder whose history holds three stored files, the
// last one protected.
class AddDeleteTest : public ::testing::Test
{
protected:
    void SetUp() override { program.withoutHelpItem(); }

    void TearDown() override
    {
        // Each test thus also checks that the program ends with exit code 0 when told to
        // terminate.
        program.terminate();
        EXPECT_EQ(program.waitForExit(), 0);
    }

    // Must run before startProgram(), because it fills the container from the test's own process.
    // The items get their ids in the order of the names, which the command line test relies on:
    // one.txt is 1 and three.txt is 3.
    void keepThreeFiles()
    {
        ItemTable table;
        ContainerStore store(table, program.settingsFolder());
        store.load();
        for (const char *name : {"one.txt", "two.txt", "three.txt"}) {
            ItemRecord record;
            record.caption = QLatin1String(name);
            // This path in the home folder is never created; the only file on the disk is the
            // stored copy written below, and its disappearance is what the tests look for.
            record.theContent = program.home() + QLatin1Char('/') + record.caption;
            record.contentType = ctFile;
            record.isProtected = record.caption == QLatin1String("three.txt");
            table.append(record);
            QFile stored(program.dataFolder() + record.caption);
            ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
            stored.write("stored copy");
        }
        store.saveContainer();
    }

    QString startProgram()
    {
        program.start();
        const QString window = program.waitForWindow(mainWindowTitle);
        // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_FALSE(window.isEmpty());
        return window;
    }

    // No window is named in the arguments, so keys go to whichever window has the focus and mouse
    // positions count from the corner of the screen.
    void xdotool(const QStringList &arguments) { program.run(QStringLiteral("xdotool"), arguments); }

    bool stored(const char *name) const { return QFileInfo::exists(program.dataFolder() + QLatin1String(name)); }

    RunningProgram program;
};

TEST_F(AddDeleteTest, DeletingThreeSelectedOfWhichOneIsProtectedDeletesTwoAndTheirFiles)
{
    keepThreeFiles();
    const QString window = startProgram();
    ASSERT_EQ(program.items().size(), 3);

    // The click gives the list the keyboard focus; without it ctrl+a and Delete could land
    // elsewhere.
    program.click(window, WindowLayout::listPanelPoint(WindowLayout::windowSize(program, window)));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("key"), QStringLiteral("Delete")});
    const QString question = program.waitForWindow(messageBoxTitle);
    ASSERT_FALSE(question.isEmpty()) << "no question before deleting";
    program.pressKey(question, QStringLiteral("Return")); // Yes is the default

    // Three items less the two unprotected ones leaves one.
    const QJsonArray items = program.waitForCount(1);
    EXPECT_EQ(captions(items), QStringList{QStringLiteral("three.txt")});
    EXPECT_FALSE(stored("one.txt"));
    EXPECT_FALSE(stored("two.txt"));
    EXPECT_TRUE(stored("three.txt"));
}

TEST_F(AddDeleteTest, CliDeleteAnswersWithWhatHappened)
{
    keepThreeFiles();
    startProgram();

    // One id for each outcome: 1 can be deleted, 3 is protected and 42 belongs to no item. The
    // reply sorts them into three lists and is still ok, although only one item went.
    const QJsonObject reply = QJsonDocument::fromJson(program.cli({QStringLiteral("delete"), QStringLiteral("1"),
                                                                   QStringLiteral("3"), QStringLiteral("42")}))
                                  .object();

    EXPECT_TRUE(reply.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(reply.value(QStringLiteral("deleted")).toArray(), QJsonArray{1});
    EXPECT_EQ(reply.value(QStringLiteral("keptProtected")).toArray(), QJsonArray{3});
    EXPECT_EQ(reply.value(QStringLiteral("unknown")).toArray(), QJsonArray{42});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(captions(program.items()), (QStringList{QStringLiteral("two.txt"), QStringLiteral("three.txt")}));
    EXPECT_FALSE(stored("one.txt"));
    EXPECT_TRUE(stored("three.txt"));

    // An argument that is not a number is refused with exit code 2, even though it is the
    // beginning of the caption two.txt, and both remaining items stay.
    int exitCode = 0;
    program.run(QStringLiteral(TUCKLO_BIN_DIR "/tucklo-cli"), {QStringLiteral("delete"), QStringLiteral("two")},
                &exitCode);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(program.items().size(), 2);
}

TEST_F(AddDeleteTest, AddImageItemKeepsTheDraggedRegionOfTheScreen)
{
    program.setSetting(general, QStringLiteral("GraphicsStore"), QStringLiteral("1"));
    const QString window = startProgram();
    const QPoint addImage =
        WindowLayout::entryCentre(QStringLiteral("dxNavBar1AddImage"), WindowLayout::windowSize(program, window));
    // A null point would send the click to the corner of the window instead of the entry.
    ASSERT_FALSE(addImage.isNull());

    // Esc in the capture window adds nothing and leaves the clipboard as it was.
    program.copyWithXclip(QStringLiteral("text/plain"), "before the capture");
    // The copied text has to be in the history before the capture starts, so that the count of 1
    // after Esc shows that nothing was added.
    program.waitForCount(1);
    program.click(window, addImage);
    QString instruction = program.waitForWindow(messageBoxTitle);
    ASSERT_FALSE(instruction.isEmpty());
    EXPECT_TRUE(program.visibleWindows(mainWindowTitle).isEmpty()); // hidden while the screen is captured
    program.pressKey(instruction, QStringLiteral("Return"));
    QString capture = program.waitForWindow(captureWindowTitle);
    ASSERT_FALSE(capture.isEmpty());
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return program.visibleWindows(captureWindowTitle).isEmpty(); }));
    EXPECT_FALSE(program.waitForWindow(mainWindowTitle).isEmpty());
    EXPECT_EQ(program.items().size(), 1);
    EXPECT_EQ(program.run(QStringLiteral("xclip"),
                          {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}),
              QByteArray("before the capture"));

    // A drag of 200 x 120 pixels keeps a picture of that size.
    program.click(window, addImage);
    instruction = program.waitForWindow(messageBoxTitle);
    ASSERT_FALSE(instruction.isEmpty());
    program.pressKey(instruction, QStringLiteral("Return"));
    capture = program.waitForWindow(captureWindowTitle);
    ASSERT_FALSE(capture.isEmpty());
    // Pressed at 300,200 and released at 500,320, the drag spans 500 - 300 = 200 by 320 - 200 =
    // 120 pixels. The stop at 380,260 makes the pointer move in more than one step while the
    // button is down.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("200"), QStringLiteral("mousedown"),
             QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("380"), QStringLiteral("260"),
             QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("320"), QStringLiteral("mouseup"),
             QStringLiteral("1")});

    const QJsonArray items = program.waitForCount(2);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.last().toObject().value(QStringLiteral("Caption")).toString(), QStringLiteral("image1.png"));
    const QImage picture(program.dataFolder() + QStringLiteral("image1.png"));
    EXPECT_EQ(picture.size(), QSize(200, 120));
    EXPECT_TRUE(program.visibleWindows(captureWindowTitle).isEmpty());
    EXPECT_FALSE(program.waitForWindow(mainWindowTitle).isEmpty());
    // Data that is no picture gives a null image of size 0 x 0, so the size check also fails if
    // the clipboard still holds the text.
    const QImage onClipboard =
        QImage::fromData(program.run(QStringLiteral("xclip"),
                                     {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                      QStringLiteral("-t"), QStringLiteral("image/png")}));
    EXPECT_EQ(onClipboard.size(), QSize(200, 120));
}

} // namespace
