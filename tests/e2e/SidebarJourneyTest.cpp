/*
 * Plays one long user session with the side bar on the X server: unfold it, copy an entry by
 * double click, drag it to the right, and restart. The real bar is seen only from outside, through
 * window positions read with xdotool and the clipboard read with xclip. To know where to click,
 * the test builds a second side bar of its own with the same captions and asks that one for
 * coordinates. The steps build on each other, since the drag needs the open bar and the restart
 * check needs the place the drag left.
 */
#include "RunningProgram.h"

#include "quick/SidebarGeometry.h"
#include "quick/TfrmSideBar.h"
#include "settings/SettingsStore.h"
#include "store/IconList.h"
#include "store/ItemTable.h"

#include <QApplication>
#include <QRect>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>

#include <gtest/gtest.h>

namespace {
using namespace SidebarGeometry;

// xdotool reads this as a regular expression; the anchors keep out other titles that merely
// contain the name, and the version is part of the match.
const QString mainWindowTitle = QStringLiteral("^Tucklo 2\\.4\\.0$");
const QString sideBarTitle = QStringLiteral("^Sidebar$");

// Where the X server has a window, as xdotool reads it.
QRect windowGeometry(const RunningProgram &program, const QString &windowId)
{
    // The tool prints lines such as "X=640", which become name and number. A name that is absent
    // reads as 0, so a failed query gives an empty rectangle at 0,0.
    const QString output = QString::fromUtf8(program.run(
        QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId}));
    QHash<QString, int> values;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
            values.value(QStringLiteral("HEIGHT"))};
}

int screenWidth(const RunningProgram &program)
{
    // The output is width and height, so "1920 1080" gives 1920.
    return QString::fromUtf8(program.run(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}))
        .section(QLatin1Char(' '), 0, 0)
        .toInt();
}

// The side bar as the program builds it, open and unseen, with items of these captions
// (the last one newest): where its "Last Used" tab and entries lie inside the window.
class LaidOutSideBar
{
public:
    explicit LaidOutSideBar(const QStringList &captions)
    {
        for (int i = 0; i < captions.size(); ++i) {
            ItemRecord record;
            record.caption = captions[i];
            // Later captions get the larger time, here 45000 and then 45001, which makes the last
            // one the newest.
            record.lastUsed = 45000 + i;
            m_table.append(record);
        }
        m_bar = std::make_unique<TfrmSideBar>(TfrmSideBar::Parts{m_table, m_icons, m_settings, {}, {}});
        // The bar gets a full layout without appearing on the X server, where a second "Sidebar"
        // window would confuse the search by title.
        m_bar->setAttribute(Qt::WA_DontShowOnScreen);
        // The unique_ptr owns the bar, so closing must not delete it as well.
        m_bar->setAttribute(Qt::WA_DeleteOnClose, false);
        m_bar->setPanelTop(OpenTop);
        m_bar->show();
        m_bar->RefreshSidebarLists();
        m_bar->tabs()->setCurrentIndex(1);
        // Pending layout work has to finish before positions are read.
        QApplication::processEvents();
    }

    QPoint lastUsedTabCentre() const
    {
        const QTabBar *headers = m_bar->tabs()->tabBar();
        return headers->mapTo(m_bar.get(), headers->tabRect(1).center());
    }

    QPoint lastUsedEntryCentre(const QString &caption) const
    {
        // Item rectangles are relative to the list's viewport, so the mapping to the window starts
        // there and not at the list itself.
        const SidebarList *list = m_bar->lastUsed();
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text() == caption)
                return list->viewport()->mapTo(m_bar.get(), list->visualItemRect(list->item(row)).center());
        }
        ADD_FAILURE() << "no entry " << caption.toStdString();
        return {};
    }

private:
    ItemTable m_table;
    IconList m_icons;
    SettingsStore m_settings;
    // Declared last so that it is destroyed before the table, icons and settings it was built
    // with.
    std::unique_ptr<TfrmSideBar> m_bar;
};

TEST(SidebarJourney, TheBarUnfoldsADoubleClickCopiesADragStopsAtTheMarginAndThePlaceSurvivesARestart)
{
    RunningProgram program;
    program.withoutHelpItem();
    program.setSetting(QStringLiteral("General Settings"), QStringLiteral("ShowSidebar"), QStringLiteral("1"));
    program.start();
    ASSERT_FALSE(program.waitForWindow(mainWindowTitle).isEmpty());
    const QString bar = program.waitForWindow(sideBarTitle);
    ASSERT_FALSE(bar.isEmpty());
    const int screen = screenWidth(program);

    // Folded: only the tab shows, at the top edge, 370 pixels left of the screen's right edge.
    QRect place = windowGeometry(program, bar);
    EXPECT_EQ(place, QRect(screen - Width - DefaultRightGap, 0, Width, Height + FoldedTop));

    program.copyWithXclip(QStringLiteral("text/plain"), "the older text");
    ASSERT_EQ(program.waitForCount(1).size(), 1);
    program.copyWithXclip(QStringLiteral("text/plain"), "the newer text");
    ASSERT_EQ(program.waitForCount(2).size(), 2);

    // The centre of the folded window's visible tab.
    const QPoint button(TabWidth / 2, (Height + FoldedTop) / 2);
    program.click(bar, button);
    // Folded and open differ in height, so the full height tells that the unfolding has ended.
    ASSERT_TRUE(RunningProgram::waitUntil([&] { return windowGeometry(program, bar).height() == Height; }, 5000));

    // The coordinates fit only while both processes lay the bar out alike.
    const LaidOutSideBar layout({QStringLiteral("the older text"), QStringLiteral("the newer text")});
    program.click(bar, layout.lastUsedTabCentre());
    QThread::msleep(300);
    const QPoint entry = layout.lastUsedEntryCentre(QStringLiteral("the older text"));
    // Both clicks come from one command, 80 ms apart; two separate commands would add their start
    // time between the clicks.
    program.run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), bar, QString::number(entry.x()),
                 QString::number(entry.y()), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    const auto clipboard = [&] {
        return program.run(QStringLiteral("xclip"),
                           {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    };
    // The clipboard held the newer text until now, so finding the older one shows that the double
    // click did the copy.
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return clipboard() == "the older text"; }, 5000)) << clipboard().data();

    // Dragged by its button far past the right edge: it stops 30 pixels short of it and
    // stays open, the drag being no click.
    place = windowGeometry(program, bar);
    const QPoint grip = place.topLeft() + QPoint(TabWidth / 2, ListsHeight + ButtonSize / 2 + 3);
    const auto xdotool = [&](const QStringList &arguments) { program.run(QStringLiteral("xdotool"), arguments); };
    xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()),
             QStringLiteral("mousedown"), QStringLiteral("1")});
    // The pointer moves in steps while the button stays down. With a screen of 1920 and a grip at
    // 1500 it goes to 1520, 1580 and on to 1880, then three times to 1919, the last column.
    for (int x = grip.x() + 20; x < screen + 200; x += 60) {
        xdotool({QStringLiteral("mousemove"), QString::number(std::min(x, screen - 1)), QString::number(grip.y())});
        QThread::msleep(30);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    const int rightmost = screen - EdgeMargin - Width;
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return windowGeometry(program, bar).x() == rightmost; }, 5000));
    place = windowGeometry(program, bar);
    // QRect::right() is the last column inside the rectangle, hence the extra 1.
    EXPECT_EQ(screen - place.right() - 1, EdgeMargin);
    // Waits as long as a fold takes, so one started by the release would show in the height.
    QThread::msleep(TfrmSideBar::FoldMs);
    EXPECT_EQ(windowGeometry(program, bar).height(), Height);

    program.terminate();
    ASSERT_EQ(program.waitForExit(), 0);

    program.start();
    ASSERT_FALSE(program.waitForWindow(mainWindowTitle).isEmpty());
    const QString again = program.waitForWindow(sideBarTitle);
    ASSERT_FALSE(again.isEmpty());
    // The new process opens folded again but at the dragged position, which it can only know from
    // what was saved at exit.
    EXPECT_EQ(windowGeometry(program, again), QRect(rightmost, 0, Width, Height + FoldedTop));
    program.terminate();
    EXPECT_EQ(program.waitForExit(), 0);
}

} // namespace
