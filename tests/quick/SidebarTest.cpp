/*
 * Drives the side bar and its host as real widgets with synthetic mouse and key events, and checks
 * the lists, the folding, the previews, the dragging and when a bar exists at all. The fixture
 * owns the items, icons and settings and hands them over through parts(), together with callbacks
 * that record what the bar asks for: copies, opens and cleared searches as texts in done, saves as
 * a count, previews as real windows. A test usually writes its settings and items first, makes the
 * bar and then acts on it. Whatever happens over time, such as sliding or deferred deletion, is
 * awaited by running the event loop.
 */
#include "quick/SidebarGeometry.h"
#include "quick/SidebarHost.h"
#include "quick/TfrmSideBar.h"

#include "platform/fake/FakeTaskbarEntry.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/IconList.h"
#include "store/ItemTable.h"
#include "support/CaseNames.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using namespace SidebarGeometry;

// Runs the event loop in steps of 10 ms until the condition holds, at most 300 of them with the
// default timeout. The condition is tested before the first step, so a state already reached costs
// no time, and once more at the end, so the result describes the present state.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 3000)
{
    for (int waited = 0; !condition() && waited < timeoutMs; waited += 10)
        QTest::qWait(10);
    return condition();
}

// The whole screen, including any part taken by panels or a taskbar; all expected places are
// worked out from it.
QRect screenGeometry()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// The argument held gives the buttons down after the event: the left one for a press and a move,
// none for a release. The local position is worked out anew from the target's present place, which
// matters while the target moves along with the pointer. The event is handled before this returns.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &globalPos, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    QMouseEvent event(type, target->mapFromGlobal(globalPos), globalPos, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

QStringList textsOf(const SidebarList *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// A history, the settings and what the side bar asked the rest of the program to do.
class SidebarTest : public ::testing::Test
{
protected:
    ~SidebarTest() override
    {
        // Windows that a test closed have deleted themselves and left a null pointer here, which
        // delete ignores. The others would outlive the test.
        for (const QPointer<QWidget> &window : previews)
            delete window.data();
    }

    // A larger lastUsed means a more recent use. The content gets a line end that the caption
    // lacks, so the two are never equal.
    qint64 addItem(const QString &caption, double lastUsed, qint64 timesUsed = 1, bool favorite = false,
                   qint32 contentType = ctText)
    {
        ItemRecord record;
        record.caption = caption;
        record.theContent = caption + QStringLiteral("\r\n");
        record.lastUsed = lastUsed;
        record.timesUsed = timesUsed;
        record.favorite = favorite;
        record.contentType = contentType;
        return table.append(record);
    }

    // The callbacks capture the fixture, so a bar made from these parts must not outlive it.
    TfrmSideBar::Parts parts()
    {
        return TfrmSideBar::Parts{table, icons, settings,
                                  [this] {
                                      ++saves;
                                      return true;
                                  },
                                  SidebarActions{
                                      [this](qint64 id) { done << QStringLiteral("copy %1").arg(id); },
                                      [this](qint64 id) { done << QStringLiteral("open %1").arg(id); },
                                      [this](qint64 id) { return openPreview(id); },
                                      [this] { done << QStringLiteral("clear search"); },
                                  }};
    }

    // The lists follow the table just when they are refreshed. A test that changes items
    // afterwards calls RefreshSidebarLists again, or leaves it out on purpose to keep an outdated
    // entry.
    std::unique_ptr<TfrmSideBar> makeSideBar()
    {
        auto bar = std::make_unique<TfrmSideBar>(parts());
        bar->setAttribute(Qt::WA_DeleteOnClose, false); // the test owns it
        bar->show();
        bar->RefreshSidebarLists();
        return bar;
    }

    // Plays the part of the program's preview window. The ID must be in the table, since the found
    // record is used unchecked. The window deletes itself when closed, which turns its entry in
    // previews to null.
    QWidget *openPreview(qint64 id)
    {
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(table.findById(id)->caption);
        window->show();
        previews << window;
        return window;
    }

    void pressOn(SidebarList *list, qint64 id, Qt::MouseButton button = Qt::LeftButton)
    {
        // visualItemRect gives coordinates of the viewport, so the events go there and not to the
        // list itself. The ID must have an entry in the list.
        QTest::mousePress(list->viewport(), button, {}, list->visualItemRect(list->entryOf(id)).center());
        QTest::mouseRelease(list->viewport(), button, {}, list->visualItemRect(list->entryOf(id)).center());
    }

    ItemTable table;
    IconList icons;
    SettingsStore settings;
    int saves = 0;
    QStringList done;
    // Closed windows keep their place as null pointers, so the size counts every preview opened
    // during the test.
    QList<QPointer<QWidget>> previews;
};

TEST_F(SidebarTest, ListsShowFavouritesNewestAndMostUsedWithCutCaptionsIconsAndWholeCaptionAsTip)
{
    settings.write(SettingKeys::LastUsedCount, 5);
    settings.write(SettingKeys::MostUsedCount, 2);
    const QString longCaption = QString(60, QLatin1Char('x')) + QStringLiteral(" end");
    // Item 1 is the oldest with 9 uses and item 8 the newest with 2, so the two orders run against
    // each other. Items 3 and 6 are the favourites.
    for (int i = 1; i <= 8; ++i)
        addItem(QStringLiteral("item %1").arg(i), 45000 + i, 10 - i, i % 3 == 0);
    // Older than all the others but used most, and a favourite: it belongs in two lists and must
    // be missing from the last used.
    const qint64 longOne = addItem(longCaption, 44000, 50, true, ctLink);

    auto bar = makeSideBar();
    ASSERT_EQ(bar->findChild<SidebarList *>(QStringLiteral("lvFavs")), bar->favorites());
    ASSERT_EQ(bar->findChild<SidebarList *>(QStringLiteral("lvLastUsed")), bar->lastUsed());
    ASSERT_EQ(bar->findChild<SidebarList *>(QStringLiteral("lvMostUsed")), bar->mostUsed());
    QTabWidget *tabs = bar->tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Favorites"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Last Used"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Most Used"));

    // Here the favourites stand in the order they were added; newest first would put item 6 ahead
    // of item 3. The long caption has 64 characters, and the cut at 50 leaves nothing but its x's.
    EXPECT_EQ(textsOf(bar->favorites()),
              (QStringList{QStringLiteral("item 3"), QStringLiteral("item 6"), longCaption.left(50)}));
    // The five latest dates, from 45008 down to 45004.
    EXPECT_EQ(textsOf(bar->lastUsed()), (QStringList{QStringLiteral("item 8"), QStringLiteral("item 7"),
                                                     QStringLiteral("item 6"), QStringLiteral("item 5"),
                                                     QStringLiteral("item 4")}));
    // 50 uses come before the 9 of item 1, and the setting allows no third entry.
    EXPECT_EQ(textsOf(bar->mostUsed()), (QStringList{longCaption.left(50), QStringLiteral("item 1")}));

    const QListWidgetItem *entry = bar->favorites()->entryOf(longOne);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->toolTip(), longCaption);
    EXPECT_EQ(bar->favorites()->idOf(entry), longOne);
    // Both images are brought to one format first, because QImage does not treat images of
    // different formats as equal.
    EXPECT_EQ(entry->icon().pixmap(IconList::IconSize).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              icons.icon(ctLink).convertToFormat(QImage::Format_ARGB32_Premultiplied));

    // What changed in the history shows after the next refresh.
    ItemRecord unfavoured = *table.findById(longOne);
    unfavoured.favorite = false;
    table.post(unfavoured);
    const qint64 newest = addItem(QStringLiteral("just copied"), 46000);
    bar->RefreshSidebarLists();
    EXPECT_EQ(textsOf(bar->favorites()), (QStringList{QStringLiteral("item 3"), QStringLiteral("item 6")}));
    EXPECT_EQ(bar->lastUsed()->idOf(bar->lastUsed()->item(0)), newest);
    // The limit still holds: the new item takes the first row and item 4 drops out.
    EXPECT_EQ(bar->lastUsed()->count(), 5);
}

TEST_F(SidebarTest, LargeIconsOrATextListAsTheSettingSays)
{
    addItem(QStringLiteral("one"), 45000);
    for (const bool largeIcons : {true, false}) {
        SCOPED_TRACE(largeIcons);
        settings.write(SettingKeys::SidebarShowIcons, largeIcons);
        auto bar = makeSideBar();
        for (SidebarList *list : {bar->favorites(), bar->lastUsed(), bar->mostUsed()})
            EXPECT_EQ(list->viewMode(), largeIcons ? QListView::IconMode : QListView::ListMode);
    }
}

TEST_F(SidebarTest, HangsFoldedFromTheTopEdgeAtTheStoredPlaceOrTheDefaultWithItsOpacity)
{
    const QRect screen = screenGeometry();
    {
        auto bar = makeSideBar();
        // No place is stored yet, so the bar takes the default one, 370 pixels from the right
        // edge.
        EXPECT_EQ(bar->x(), screen.width() - 370);
        EXPECT_EQ(bar->y(), screen.top());
        EXPECT_TRUE(bar->isFolded());
        // 200 of 255 is about 0.784. The tolerance allows for an opacity that is kept in coarse
        // steps; 0.01 is roughly two and a half steps of 1/255.
        EXPECT_NEAR(bar->windowOpacity(), 200 / 255.0, 0.01);
        // Only the lowest 25 pixels of the tab show.
        EXPECT_EQ(bar->size(), QSize(Width, Height + FoldedTop));
        // The window keeps its full width when folded; the mask is what narrows it to the tab.
        EXPECT_EQ(bar->mask().boundingRect(), QRect(0, 0, TabWidth, Height + FoldedTop));
        // Showing the bar must not take the focus from the program the user is working in.
        EXPECT_TRUE(bar->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(bar->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(bar->windowType(), Qt::Tool);
    }
    settings.write(SettingKeys::SidebarLocation, 120);
    settings.write(SettingKeys::SidebarTransparency, 255);
    auto bar = makeSideBar();
    EXPECT_EQ(bar->x(), screen.left() + 120);
    EXPECT_DOUBLE_EQ(bar->windowOpacity(), 1.0);

    // A place kept on a wider screen is brought back onto this one.
    settings.write(SettingKeys::SidebarLocation, screen.left() + screen.width() + 400);
    // The bar ends flush with the right edge. The margin that stops a drag does not apply to a
    // stored place.
    EXPECT_EQ(makeSideBar()->x(), screen.left() + screen.width() - Width);
}

TEST_F(SidebarTest, TheButtonSlidesThePanelDownAndUpAgainAndEscapeFoldsIt)
{
    auto bar = makeSideBar();
    QPushButton *button = bar->openCloseButton();
    EXPECT_EQ(button->objectName(), QStringLiteral("btnOpenClose"));
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);

    QTest::mouseClick(button, Qt::LeftButton);
    // The panel slides over some time, so the end position is awaited and not read straight after
    // the click.
    ASSERT_TRUE(waitFor([&] { return bar->panelTop() == OpenTop; }));
    EXPECT_EQ(bar->size(), QSize(Width, Height));
    EXPECT_TRUE(bar->favorites()->isVisible());
    // The open panel has its full width just as far down as the lists reach. The second point, in
    // the lower right corner beside the tab, is outside the mask.
    EXPECT_TRUE(bar->mask().contains(QPoint(Width - 1, ListsHeight - 1)));
    EXPECT_FALSE(bar->mask().contains(QPoint(Width - 1, Height - 1)));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return bar->isFolded(); }));
    EXPECT_EQ(bar->height(), Height + FoldedTop);

    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return bar->panelTop() == OpenTop; }));
    // The key goes to a list and not to the button, so folding must also work while the focus is
    // inside the panel.
    QTest::keyClick(bar->favorites(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return bar->isFolded(); }));
}

TEST_F(SidebarTest, APressOpensOnePreviewPerItemRaisesItAgainAndNoneForAnEmailAddress)
{
    const qint64 text = addItem(QStringLiteral("some words"), 45001);
    const qint64 mail = addItem(QStringLiteral("someone@example.org"), 45002, 1, false, ctLink);
    auto bar = makeSideBar();
    SidebarList *list = bar->lastUsed();

    // This item is a link whose text is an e-mail address, and the bar must not even ask for a
    // preview.
    pressOn(list, mail);
    EXPECT_TRUE(previews.isEmpty());

    // The right button opens a preview just as the left one does below.
    pressOn(list, text, Qt::RightButton);
    ASSERT_EQ(previews.size(), 1);
    previews[0]->showMinimized();
    // The second press must find the window already open: it is restored from its minimised state
    // and the count stays at 1.
    pressOn(list, text);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_FALSE(previews[0]->isMinimized());
    EXPECT_TRUE(previews[0]->isVisible());

    // Once its window is closed, the item gets a new one.
    previews[0]->close();
    // A window with WA_DeleteOnClose is deleted later by the event loop, so the null pointer has
    // to be awaited.
    ASSERT_TRUE(waitFor([&] { return previews[0].isNull(); }));
    pressOn(list, text);
    EXPECT_EQ(previews.size(), 2);
}

struct DoubleClickCase
{
    const char *name;
    int option;
    const char *action; // what the side bar asks after clearing the search; empty for nothing
};

const DoubleClickCase doubleClickCases[] = {
    {"ZeroCopies", 0, "copy"},
    {"OneOpens", 1, "open"},
    {"AnyOtherDoesNothing", 2, ""},
};

// The fixture already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SidebarDoubleClickTest : public SidebarTest, public ::testing::WithParamInterface<DoubleClickCase>
{};

TEST_P(SidebarDoubleClickTest, ADoubleClickOrEnterClearsTheSearchThenActsAsTheSettingSays)
{
    settings.write(SettingKeys::DoubleClickOption, GetParam().option);
    addItem(QStringLiteral("older"), 45001);
    const qint64 id = addItem(QStringLiteral("newer"), 45002);
    auto bar = makeSideBar();
    SidebarList *list = bar->lastUsed();
    QStringList expected{QStringLiteral("clear search")};
    // Looks at the first character: an empty action leaves the cleared search as the one expected
    // entry, while "copy" adds a text such as "copy 2" after it.
    if (*GetParam().action)
        expected << QStringLiteral("%1 %2").arg(QLatin1String(GetParam().action)).arg(id);

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->entryOf(id)).center());
    // The whole list is compared, so the order counts and so would an action done twice. A preview
    // opened by the presses does not appear in it.
    EXPECT_EQ(done, expected);

    // Enter has to produce the same entries by itself, without those of the double click.
    done.clear();
    list->setCurrentItem(list->entryOf(id));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(done, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SidebarDoubleClickTest, ::testing::ValuesIn(doubleClickCases), caseName);

TEST_F(SidebarTest, ADoubleClickOnAnItemDeletedMeanwhileOnlyClearsTheSearch)
{
    const qint64 id = addItem(QStringLiteral("soon gone"), 45001);
    auto bar = makeSideBar();
    SidebarList *list = bar->lastUsed();
    // The place is taken while the item exists. Without a refresh the entry stays in the list
    // after the removal, so the double click hits an entry whose item is gone.
    const QPoint at = list->visualItemRect(list->entryOf(id)).center();
    table.remove(id);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(done, QStringList{QStringLiteral("clear search")});
}

// One sideways drag: where the bar starts, how far the pointer goes and where the bar must end up.
struct DragCase
{
    const char *name;
    int startLeft;
    int pointerDx;    // how far the pointer moves right (negative: left)
    int expectedLeft; // from the screen's left edge; negative counts from its right edge
};

// The last two rows mark the left limit. From 60, a move by -29 gives 31, which is allowed; a move
// by -30 would give 30, and the bar stays at 31. On the right the bar's far side keeps EdgeMargin
// from the screen's edge.
const DragCase dragCases[] = {
    {"FollowsThePointer", 200, 57, 257},
    {"FarRightStopsThirtyPixelsFromTheEdge", 200, 5000, -(Width + EdgeMargin)},
    {"FarLeftStopsAtThirtyOne", 200, -5000, EdgeMargin + 1},
    {"ReachesThirtyOne", 60, -29, EdgeMargin + 1},
    {"StopsShortOfThirty", 60, -30, EdgeMargin + 1},
};

class SidebarDragTest : public SidebarTest, public ::testing::WithParamInterface<DragCase>
{
protected:
    // For example 257 means 257 pixels from the left edge, and -(Width + EdgeMargin) means that
    // far back from the right one. This keeps the table of cases free of the screen's size.
    int expectedLeft() const
    {
        const QRect screen = screenGeometry();
        const int expected = GetParam().expectedLeft;
        return expected >= 0 ? screen.left() + expected : screen.left() + screen.width() + expected;
    }

    // All points are global, because the handle moves with the bar during the drag. The wobble
    // adds 3 pixels at steps 1 and 3 and nothing at 2 and 4, so the last move ends exactly where
    // the button is released.
    void drag(QWidget *handle, const QPoint &from)
    {
        sendMouse(handle, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const QPoint to = from + QPoint(GetParam().pointerDx, 0);
        // In steps, as a hand moves; a slight wobble up and down changes nothing.
        for (int step = 1; step <= 4; ++step)
            sendMouse(handle, QEvent::MouseMove, from + (to - from) * step / 4 + QPoint(0, step % 2 * 3),
                      Qt::NoButton, Qt::LeftButton);
        sendMouse(handle, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_P(SidebarDragTest, TheButtonDragsTheFoldedBarSidewaysWithinTheMarginsAndTheDropIsSaved)
{
    settings.write(SettingKeys::SidebarLocation, screenGeometry().left() + GetParam().startLeft);
    auto bar = makeSideBar();
    QPushButton *button = bar->openCloseButton();
    const int top = bar->y();
    drag(button, button->mapToGlobal(button->rect().center()));

    EXPECT_EQ(bar->x(), expectedLeft());
    EXPECT_EQ(bar->y(), top);
    EXPECT_EQ(settings.read(SettingKeys::SidebarLocation, 0), expectedLeft());
    // Four moves but one save: the place is stored at the drop, not on the way.
    EXPECT_EQ(saves, 1);
    // The drag was no click: the bar stays folded.
    QTest::qWait(TfrmSideBar::UnfoldMs / 2);
    EXPECT_TRUE(bar->isFolded());
}

TEST_P(SidebarDragTest, TheOpenBarIsDraggedByItsFrameAndTabHeaders)
{
    settings.write(SettingKeys::SidebarLocation, screenGeometry().left() + GetParam().startLeft);
    auto bar = makeSideBar();
    // Opens the panel directly, without the slide and so without waiting for it.
    bar->setPanelTop(OpenTop);
    QTabBar *headers = bar->tabs()->tabBar();
    drag(headers, headers->mapToGlobal(headers->tabRect(2).center()));
    EXPECT_EQ(bar->x(), expectedLeft());
    EXPECT_EQ(bar->tabs()->currentIndex(), 2); // the press chose the tab it fell on

    // The strip beside the button belongs to the bar's frame.
    bar->move(screenGeometry().left() + GetParam().startLeft, bar->y());
    // Two pixels in from the tab's right and lower sides. childAt must find something there that
    // is not the button, or the drag would repeat the other test.
    const QPoint besideButton(TabWidth - 2, Height - 2);
    QWidget *frame = bar->childAt(besideButton);
    ASSERT_TRUE(frame);
    ASSERT_NE(frame, bar->openCloseButton());
    drag(frame, bar->mapToGlobal(besideButton));
    EXPECT_EQ(bar->x(), expectedLeft());
    // One save for each drag; the move in between was made by the program and adds none.
    EXPECT_EQ(saves, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SidebarDragTest, ::testing::ValuesIn(dragCases), caseName);

TEST_F(SidebarTest, AClickWithoutMovingSavesNothing)
{
    auto bar = makeSideBar();
    const int left = bar->x();
    // Press and release at one spot: the tab changes as with any tab bar, but the place is not
    // stored again.
    QTest::mouseClick(bar->tabs()->tabBar(), Qt::LeftButton, {}, bar->tabs()->tabBar()->tabRect(1).center());
    EXPECT_EQ(bar->x(), left);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(bar->tabs()->currentIndex(), 1);
}

TEST_F(SidebarTest, EveryControlThatTakesTheFocusHasAName)
{
    addItem(QStringLiteral("one"), 45000, 1, true);
    auto bar = makeSideBar();
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Sidebar"));
    for (QWidget *widget : bar->findChildren<QWidget *>()) {
        // Scroll bars are left out, since the lists create them on their own.
        if (widget->focusPolicy() != Qt::NoFocus && !widget->inherits("QScrollBar"))
            EXPECT_FALSE(widget->accessibleName().isEmpty())
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
    EXPECT_EQ(bar->favorites()->accessibleName(), QStringLiteral("Favorites"));
}

class SidebarHostTest : public SidebarTest
{
protected:
    FakeTaskbarEntry taskbar;
    // Built after the taskbar it is given. parts() can be called here because the members of the
    // base fixture exist by then.
    SidebarHost host{parts(), taskbar};
};

TEST_F(SidebarHostTest, ShowsOneFilledBarOnlyWhileItIsWantedAndNoneAfterClosing)
{
    addItem(QStringLiteral("kept"), 45000);
    // Nothing has been written for ShowSidebar yet, and without the setting no bar is made.
    host.ShowSidebarIfWanted();
    EXPECT_EQ(host.sideBar(), nullptr);

    settings.write(SettingKeys::ShowSidebar, true);
    host.ShowSidebarIfWanted();
    QPointer<TfrmSideBar> first = host.sideBar();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(taskbar.shown, false);
    EXPECT_EQ(first->lastUsed()->count(), 1);

    // Made anew, as after the settings dialog.
    host.ShowSidebarIfWanted();
    // The old bar is gone as soon as the call returns, with no turn of the event loop in between,
    // so there are never two bars side by side.
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(host.sideBar());

    addItem(QStringLiteral("captured"), 45001);
    host.refreshSidebarLists();
    EXPECT_EQ(host.sideBar()->lastUsed()->count(), 2);

    // The user closed it: nothing is left to refresh.
    host.sideBar()->close();
    EXPECT_TRUE(waitFor([&] { return host.sideBar() == nullptr; }));
    // Refreshing without a bar must simply do nothing.
    host.refreshSidebarLists();

    settings.write(SettingKeys::ShowSidebar, false);
    host.ShowSidebarIfWanted();
    EXPECT_EQ(host.sideBar(), nullptr);

    settings.write(SettingKeys::ShowSidebar, true);
    // Closing the host is final: the setting asks for a bar, yet none is made any more.
    host.close();
    host.ShowSidebarIfWanted();
    EXPECT_EQ(host.sideBar(), nullptr);
}

} // namespace
