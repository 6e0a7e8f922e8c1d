/*
 * Copies stored items back with tucklo-cli and reads the clipboard with xclip, format by format.
 * The fixture starts a program without the help item for each test, so positions in the list count
 * from the test's own first item. Tests fill the list, wait for the expected count, call copy()
 * with an id and compare the reply with what read() finds. They also check that a copy back raises
 * TimesUsed and adds no item. For pictures, setActiveWindow() changes the property that decides
 * between file and picture.
 */
#include "RunningProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Plays the window manager: names the active window on the root window (0: none).
void setActiveWindow(quint32 window)
{
    // A null display name means the one in DISPLAY, so the test itself has to run on the program's
    // display.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the error state has to be asked for. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    ASSERT_NE(atom, nullptr);
    if (window == 0)
        xcb_delete_property(connection, root, atom->atom);
    else
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_WINDOW, 32, 1, &window);
    free(atom);
    // Changing a property has no reply and may still wait in xcb's buffer. Asking for a reply
    // sends the buffer, and the server handles a connection's requests in order, so the property
    // is in place before copy() runs.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); // a round trip: all done
    xcb_disconnect(connection);
}

const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");

// The real program with a few items, and tucklo-cli copy putting them back while xclip
// reads the clipboard as any other program would.
class CopyBackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.withoutHelpItem();
        program.start();
        m_window = program.waitForWindow(mainWindowTitle);
        ASSERT_FALSE(m_window.isEmpty());
    }

    // Runs after a failed SetUp or test body too, so each test also checks that the program ends
    // with code 0.
    void TearDown() override
    {
        program.terminate();
        EXPECT_EQ(program.waitForExit(), 0);
    }

    QByteArray read(const QString &type) const
    {
        return program.run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", type});
    }

    // Output that is not JSON gives an empty object, whose missing values then fail the caller's
    // comparisons.
    QJsonObject copy(qint64 id) const
    {
        return QJsonDocument::fromJson(program.cli({QStringLiteral("copy"), QString::number(id)})).object();
    }

    // Fetches the list again at each call, so the values are those after the latest copy. An index
    // past the end gives an empty object, and thus an id of 0.
    QJsonObject item(int index) const { return program.items().at(index).toObject(); }
    qint64 idOf(int index) const { return item(index).value(QStringLiteral("ID")).toInteger(); }
    int timesUsed(int index) const { return item(index).value(QStringLiteral("TimesUsed")).toInt(); }

    RunningProgram program;
    QString m_window;
};

TEST_F(CopyBackTest, TextAndHtmlGoBackInTheirFormatsAndCountOneUse)
{
    program.cli({QStringLiteral("add"), QString::fromUtf8("Grüße\nsecond line")});
    // One offer with two formats has to become one item, hence the count of 2 with the text added
    // before.
    program.offer({{QStringLiteral("text/html"), "<meta charset=\"utf-8\"><b>bold</b> words"},
                   {QStringLiteral("text/plain"), "bold words"}});
    ASSERT_EQ(program.waitForCount(2).size(), 2);

    QJsonObject reply = copy(idOf(0));
    EXPECT_TRUE(reply.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(reply.value(QStringLiteral("copiedAs")).toString(), QStringLiteral("text"));
    // The literal is split after \x9F because a following "e" would be read as another hex digit.
    EXPECT_EQ(read(QStringLiteral("UTF8_STRING")),
              "Gr\xC3\xBC\xC3\x9F"
              "e\nsecond line");
    EXPECT_EQ(read(QStringLiteral("text/plain")),
              "Gr\xC3\xBC\xC3\x9F"
              "e\nsecond line");

    reply = copy(idOf(1));
    EXPECT_EQ(reply.value(QStringLiteral("copiedAs")).toString(), QStringLiteral("html"));
    EXPECT_TRUE(reply.value(QStringLiteral("types")).toArray().contains(QStringLiteral("text/html")));
    // The meta tag offered in front of the markup is not part of what comes back.
    EXPECT_EQ(read(QStringLiteral("text/html")), "<b>bold</b> words");
    EXPECT_EQ(read(QStringLiteral("text/plain")), "bold words");

    const QJsonArray items = program.items();
    EXPECT_EQ(items.size(), 2) << "a copy back was kept as a new item";
    EXPECT_EQ(timesUsed(0), 2); // added, copied back
    EXPECT_EQ(timesUsed(1), 2);
}

TEST_F(CopyBackTest, AStoredFilePastedFromTheUriListIsTheSameFile)
{
    // The blank in the name makes the test cover encoding: in a URI it has to be written as %20.
    const QString file = program.home() + QStringLiteral("/source/quarterly report.txt");
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        // The inner block closes the file, so its text is on the disk before the cli is told to
        // add it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("figures of the quarter\n");
    }
    program.cli({QStringLiteral("add"), QStringLiteral("--file"), file});
    ASSERT_EQ(program.waitForCount(1).size(), 1);
    QFile::remove(file); // the stored copy stands on its own

    const QJsonObject reply = copy(idOf(0));
    EXPECT_EQ(reply.value(QStringLiteral("copiedAs")).toString(), QStringLiteral("file"));
    const QByteArray uriList = read(QStringLiteral("text/uri-list"));
    // Lines of a URI list end in CR LF; the split takes the LF and trimmed() the CR.
    const QUrl url = QUrl::fromEncoded(uriList.split('\n').first().trimmed());
    ASSERT_TRUE(url.isLocalFile()) << uriList.toStdString();
    EXPECT_EQ(url.toLocalFile(), program.dataFolder() + QStringLiteral("quarterly report.txt"));
    // In this format the first line names the operation, copy or cut, and the URLs follow.
    EXPECT_EQ(read(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + url.toEncoded());

    // Does what a file manager does on paste: copies the file the URL names and keeps its name.
    QTemporaryDir pasteFolder;
    const QString pasted = pasteFolder.path() + QLatin1Char('/') + QFileInfo(url.toLocalFile()).fileName();
    ASSERT_TRUE(QFile::copy(url.toLocalFile(), pasted));
    QFile back(pasted);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "figures of the quarter\n");
    EXPECT_EQ(program.items().size(), 1);
}

TEST_F(CopyBackTest, APictureGoesAsAFileUnlessAProgramIsInFront)
{
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(QColor(200, 60, 20));
    program.copyWithXclip(picture);
    ASSERT_EQ(program.waitForCount(1).size(), 1);
    const qint64 id = idOf(0);

    // No window in front (no window manager here): as a file.
    setActiveWindow(0);
    QJsonObject reply = copy(id);
    EXPECT_EQ(reply.value(QStringLiteral("copiedAs")).toString(), QStringLiteral("file"));
    EXPECT_EQ(read(QStringLiteral("text/uri-list")),
              QUrl::fromLocalFile(program.dataFolder() + QStringLiteral("image1.png")).toEncoded() + "\r\n");

    // The program's own window in front: as a picture.
    setActiveWindow(m_window.toUInt());
    // Same item, same command: only the active window differs from the copy before.
    reply = copy(id);
    EXPECT_EQ(reply.value(QStringLiteral("copiedAs")).toString(), QStringLiteral("picture"));
    const QImage pasted = QImage::fromData(read(QStringLiteral("image/png")), "PNG");
    // The PNG may load in another pixel format, and QImages of different formats do not compare
    // equal.
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), picture);
    // A property on the root window outlives the connection that set it, so it is removed for
    // whatever runs next on this display.
    setActiveWindow(0);

    EXPECT_EQ(program.items().size(), 1);
    // One use for the arrival and one for each of the two copies: 1 + 2 = 3.
    EXPECT_EQ(timesUsed(0), 3);
}

TEST_F(CopyBackTest, AnUnknownItemIsAnError)
{
    // Starts at 0, which neither check below accepts.
    int exitCode = 0;
    const QByteArray output = program.run(QStringLiteral(TUCKLO_BIN_DIR "/tucklo-cli"),
                                          {QStringLiteral("copy"), QStringLiteral("4711")}, &exitCode);
    EXPECT_EQ(exitCode, 1);
    const QJsonObject reply = QJsonDocument::fromJson(output).object();
    EXPECT_FALSE(reply.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), QStringLiteral("there is no item 4711"));
    // An argument that is not a number ends with 2, apart from the 1 of a well-formed request that
    // fails.
    program.run(QStringLiteral(TUCKLO_BIN_DIR "/tucklo-cli"), {QStringLiteral("copy"), QStringLiteral("x")}, &exitCode);
    EXPECT_EQ(exitCode, 2);
}

} // namespace
