#include "RunningProgram.h"

#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

namespace {
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");
const QString xdotool = QStringLiteral("xdotool");

// A user who never touches the mouse: the keys go to the main window one by one.
class KeyboardJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_program.withoutHelpItem();
        configure();
        m_program.start();
        m_window = m_program.waitForWindow(mainWindowTitle);
        ASSERT_FALSE(m_window.isEmpty());
    }

    virtual void configure() {}

    void keys(const QStringList &names)
    {
        m_program.run(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
        for (const QString &name : names) {
            m_program.run(xdotool, {QStringLiteral("key"), name});
            QThread::msleep(120);
        }
    }
    void type(const QString &text)
    {
        m_program.run(xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    }
    QString clipboard(const QString &target = QStringLiteral("UTF8_STRING")) const
    {
        return QString::fromUtf8(m_program.run(QStringLiteral("xclip"),
                                               {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                QStringLiteral("clipboard"), QStringLiteral("-t"), target}));
    }
    bool clipboardBecomes(const QString &text)
    {
        return RunningProgram::waitUntil([&] { return clipboard() == text; }, 5000);
    }
    int visibleProgramWindows()
    {
        const QByteArray ids =
            m_program.run(xdotool,
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           QString::number(m_program.process().processId())});
        return int(ids.count('\n'));
    }

    RunningProgram m_program;
    QString m_window;
};

TEST_F(KeyboardJourney, FindCopyOpenTheMenuWriteANoteAndClearTheSearchWithKeysAlone)
{
    m_program.copyWithXclip(QStringLiteral("text/plain"), "apple pie recipe");
    ASSERT_EQ(m_program.waitForCount(1).size(), 1);
    m_program.copyWithXclip(QStringLiteral("text/plain"), "banana bread");
    ASSERT_EQ(m_program.waitForCount(2).size(), 2);
    m_program.copyWithXclip(QStringLiteral("text/plain"), "cherry tart");
    ASSERT_EQ(m_program.waitForCount(3).size(), 3);

    // Find, step into the list, and Enter copies the item back: no new item is kept.
    keys({QStringLiteral("ctrl+f")});
    type(QStringLiteral("apple"));
    keys({QStringLiteral("Down"), QStringLiteral("Return")});
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("apple pie recipe"))) << clipboard().toStdString();
    EXPECT_TRUE(clipboard(QStringLiteral("TARGETS")).contains(QStringLiteral("text/plain")));

    // Shift+F10 opens the item menu, Esc closes it.
    const int before = visibleProgramWindows();
    keys({QStringLiteral("shift+F10")});
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return visibleProgramWindows() > before; }, 5000)) << "no item menu";
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return visibleProgramWindows() == before; }, 5000));

    // F2 edits the focused item's Notes; Enter stores them.
    keys({QStringLiteral("F2")});
    type(QStringLiteral("for sunday"));
    keys({QStringLiteral("Return")});
    const QJsonArray noted = m_program.waitForItems([](const QJsonArray &items) {
        return RunningProgram::itemWhere(items, QStringLiteral("Notes"), QStringLiteral("for sunday"))
                   .value(QStringLiteral("Caption"))
            == QStringLiteral("apple pie recipe");
    });
    EXPECT_FALSE(noted.isEmpty()) << "the note was not stored";

    // Back in the box: Esc empties the search, a second Esc returns to the whole list, newest
    // use first: the apple just copied, the cherry, the banana.
    keys({QStringLiteral("F3"), QStringLiteral("Escape"), QStringLiteral("Escape"), QStringLiteral("Down"),
          QStringLiteral("Down"), QStringLiteral("ctrl+c")});
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("banana bread"))) << clipboard().toStdString();
    EXPECT_EQ(m_program.items().size(), 3) << "a copy back was kept as a new item";

    m_program.terminate();
    EXPECT_EQ(m_program.waitForExit(), 0);
}

TEST_F(KeyboardJourney, CtrlShiftCCopiesOnlyTheCaption)
{
    m_program.copyWithXclip(QStringLiteral("text/plain"), "    \n  padded first line\nand a second line");
    const QJsonArray items = m_program.waitForCount(1);
    ASSERT_EQ(items.size(), 1);
    const QString caption = items.first().toObject().value(QStringLiteral("Caption")).toString();
    ASSERT_NE(caption, items.first().toObject().value(QStringLiteral("TheContent")).toString().trimmed());
    m_program.copyWithXclip(QStringLiteral("text/plain"), "something else");
    ASSERT_EQ(m_program.waitForCount(2).size(), 2);

    keys({QStringLiteral("ctrl+f"), QStringLiteral("Escape"), QStringLiteral("Down"), QStringLiteral("ctrl+shift+c")});
    EXPECT_TRUE(clipboardBecomes(caption)) << clipboard().toStdString();
    EXPECT_EQ(m_program.items().size(), 2);

    m_program.terminate();
    EXPECT_EQ(m_program.waitForExit(), 0);
}

// The first page preview needs a web view, for which the window's native window is made
// anew; the keys typed after it must still reach the list, wherever the pointer is. The
// table view keeps its focused row while items come in, so the page is first shown when the
// user steps onto it.
class KeyboardJourneyInTheTable : public KeyboardJourney
{
protected:
    void configure() override
    {
        m_program.setSetting(QStringLiteral("General Settings"), QStringLiteral("ActiveLevel"), QStringLiteral("1"));
    }
};

TEST_F(KeyboardJourneyInTheTable, KeysStillReachTheListAfterTheFirstWebPreview)
{
    m_program.copyWithXclip(QStringLiteral("text/plain"), "the oldest text");
    ASSERT_EQ(m_program.waitForCount(1).size(), 1);
    m_program.copyWithXclip(QStringLiteral("text/html"), "<html><body><h1>A page</h1></body></html>");
    ASSERT_EQ(m_program.waitForCount(2).size(), 2);
    m_program.copyWithXclip(QStringLiteral("text/plain"), "the newest text");
    ASSERT_EQ(m_program.waitForCount(3).size(), 3);
    m_program.run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});

    // In the order of copying: onto the page, and back up to the oldest text.
    keys({QStringLiteral("ctrl+f"), QStringLiteral("Escape"), QStringLiteral("Escape"), QStringLiteral("Down")});
    const QString before = m_window;
    RunningProgram::waitUntil([&] { return m_program.waitForWindow(mainWindowTitle, 1000) != before; }, 4000);
    QThread::msleep(500);
    for (const QString &key : {QStringLiteral("Up"), QStringLiteral("ctrl+c")}) {
        m_program.run(xdotool, {QStringLiteral("key"), key});
        QThread::msleep(150);
    }
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("the oldest text")))
        << clipboard().toStdString() << " window " << before.toStdString() << " -> "
        << m_program.waitForWindow(mainWindowTitle, 1000).toStdString() << ", focus "
        << m_program.run(xdotool, {QStringLiteral("getwindowfocus")}).toStdString();

    m_program.terminate();
    EXPECT_EQ(m_program.waitForExit(), 0);
}

} // namespace
