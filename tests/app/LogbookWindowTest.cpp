/*
 * Checks the logbook, a day view that replaces the item views in the list panel, and how the
 * views, the preview and the navigation commands follow the event chosen in it. A test stores
 * items at moments of the fake clock, opens the logbook through its entry and clicks an event.
 * Events are processed after the click, because the rest of the window catches up only then. A
 * second suite opens items of several kinds from the event menu and compares what reached the
 * launcher and the text editor.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"

#include "capture/CaptureDispatcher.h"
#include "common/DateTimeNumber.h"
#include "history/ItemViews.h"
#include "preview/PreviewPane.h"
#include "quick/LogbookDayModel.h"
#include "quick/LogbookDayView.h"
#include "quick/TfrmCalendar.h"
#include "store/ItemTable.h"
#include "support/CaseNames.h"
#include "support/TestEnvironment.h"
#include "window/CentrePane.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "window/SearchBox.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The main window on a portable installation with every desktop part faked; items are
// kept as the capture keeps them, at the fake clock's moments.
class LogbookWindowTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    void SetUp() override
    {
        writeSettings({}, true);
        window = WindowUnderTest(programFolder(), services());
        ASSERT_TRUE(window->createdSuccessfully());
        window->show();
    }

    // The clock moves on ten minutes before each item, so three calls give events 10, 20 and 30
    // minutes after the start. The distinct times give the events a definite order for the
    // keyboard steps.
    qint64 keep(const QString &text)
    {
        clock.advanceSecs(600);
        ClipboardSnapshot snapshot;
        snapshot.hasText = true;
        snapshot.text = text;
        return window->session().dispatcher().HandleSnapshot(snapshot);
    }

    // Goes past the capture and writes to the table directly, which lets a test choose any caption
    // and content type. The time of last use comes from the fake clock, so that the item falls on
    // the day the logbook opens with.
    qint64 addItem(const QString &caption, qint32 contentType)
    {
        clock.advanceSecs(600);
        ItemRecord record;
        record.caption = caption;
        record.contentType = contentType;
        record.lastUsed = DateTimeNumber::fromDateTime(clock.now());
        return window->session().itemTable().append(record);
    }

    const NavigationActions &entries() const { return window->frame().navigation()->actions(); }

    // The result is null when no logbook opened. The pointer is good only until another view is
    // chosen, since that frees the logbook.
    TfrmCalendar *showLogbook()
    {
        entries().logbook->trigger();
        return window->calendar();
    }

    // A left or right click on the item's event, as the user makes it.
    void clickEvent(TfrmCalendar *calendar, qint64 id, Qt::MouseButton button = Qt::LeftButton)
    {
        LogbookDayView *view = calendar->dayView();
        const QModelIndex cell =
            calendar->dayModel().index(calendar->dayModel().rowOfEvent(id), LogbookDayModel::EventColumn);
        // An id without an event on the shown day ends up here. ASSERT leaves only this helper, so
        // the calling test still runs on to its own checks.
        ASSERT_TRUE(cell.isValid());
        // An event outside the visible part would have a rectangle the click cannot reach. The
        // click itself goes to the viewport, which is the widget that receives an item view's
        // mouse events.
        view->scrollTo(cell);
        QTest::mouseClick(view->viewport(), button, {}, view->visualRect(cell).center());
        QCoreApplication::processEvents(); // the views follow the event after it settled
    }

    WindowUnderTest window;
};

TEST_F(LogbookWindowTest, TheLogbookShowsTodaysItemsInPlaceOfTheGridAndTheGridFollowsTheChosenEvent)
{
    const qint64 first = keep(QStringLiteral("first words"));
    const qint64 second = keep(QStringLiteral("second words"));
    const qint64 third = keep(QStringLiteral("third words"));
    window->views().FocusFirstRecord();

    TfrmCalendar *calendar = showLogbook();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->parentWidget(), window->frame().centre()->listPanel());
    EXPECT_FALSE(window->views().isVisible());
    EXPECT_TRUE(window->preview().isVisible());
    EXPECT_EQ(calendar->shownDay(), clock.now().date());
    EXPECT_EQ(calendar->dayModel().events().size(), 3);
    EXPECT_TRUE(entries().logbook->isChecked());
    EXPECT_EQ(window->focusWidget(), calendar->dayView());
    // Nothing is chosen in the logbook yet, so copying and deleting have no item to work on, even
    // though a record was focused in the views before.
    for (QAction *off : {entries().copyToClipboard, entries().deleteSelected, entries().openEdit, entries().addText,
                         entries().saveLayout, entries().exportToExcel})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();

    clickEvent(calendar, second);
    EXPECT_EQ(window->views().focusedId(), second);
    EXPECT_EQ(window->views().selectedIds(), QList<qint64>{second});
    EXPECT_EQ(window->preview().shownItemId(), second);
    EXPECT_TRUE(entries().copyToClipboard->isEnabled());
    EXPECT_TRUE(entries().deleteSelected->isEnabled());
    // Open/Edit stays off even with an event chosen; the event menu has an entry of its own for
    // opening.
    EXPECT_FALSE(entries().openEdit->isEnabled());
    entries().logbook->trigger(); // chosen again: the same logbook, its event still chosen
    EXPECT_EQ(window->calendar(), calendar);
    EXPECT_TRUE(entries().copyToClipboard->isEnabled());

    // Enter copies the event's item back.
    QTest::keyClick(calendar->dayView(), Qt::Key_Down);
    // Down moved the choice from the second event to the third, ten minutes later, so it is the
    // third item that Return copies.
    QTest::keyClick(calendar->dayView(), Qt::Key_Return);
    EXPECT_EQ(clipboard.written.value(QStringLiteral("text/plain")), "third words");
    EXPECT_EQ(window->views().focusedId(), third);
    // The first item was never chosen, so it still has only the use counted at its capture.
    EXPECT_EQ(window->session().itemTable().findById(first)->timesUsed, 1);

    entries().researchView->trigger();
    EXPECT_EQ(window->calendar(), nullptr);
    EXPECT_TRUE(window->views().isVisible());
    EXPECT_EQ(window->views().shownView(), ItemViews::View::Table);
    EXPECT_TRUE(entries().saveLayout->isEnabled());
    EXPECT_TRUE(entries().addText->isEnabled());
}

TEST_F(LogbookWindowTest, AnEventThatASearchHidesIsShownAgainWhenChosen)
{
    const qint64 hidden = keep(QStringLiteral("apple pie"));
    keep(QStringLiteral("banana bread"));
    // Sends the search box's signal directly, without typing. The single row left below proves
    // that the item clicked later is really hidden.
    emit window->frame().navigation()->searchBox()->searchRequested(QStringLiteral("banana"));
    ASSERT_EQ(window->views().shownItemView()->model()->rowCount(), 1);

    TfrmCalendar *calendar = showLogbook();
    clickEvent(calendar, hidden);
    EXPECT_EQ(window->views().focusedId(), hidden);
    // Both items are listed again: choosing the hidden event lifted the search for the whole list
    // instead of adding one row to its result.
    EXPECT_EQ(window->views().shownItemView()->model()->rowCount(), 2);
}

TEST_F(LogbookWindowTest, TheTableGroupedByAColumnFocusesTheEventsRowInsideItsGroup)
{
    keep(QStringLiteral("first words"));
    const qint64 second = keep(QStringLiteral("second words"));
    keep(QStringLiteral("third words"));
    entries().researchView->trigger();
    // With grouping on, the item's row lies inside a group, so focusing it takes more than finding
    // a row at the top level.
    window->views().groupBy(colApplicationName);

    TfrmCalendar *calendar = showLogbook();
    clickEvent(calendar, second);
    EXPECT_EQ(window->views().focusedId(), second);
    EXPECT_EQ(window->views().selectedIds(), QList<qint64>{second});
    EXPECT_EQ(window->preview().shownItemId(), second);
}

TEST_F(LogbookWindowTest, DeletingFromTheEventMenuTakesTheEventOutOfTheLogbook)
{
    const qint64 kept = keep(QStringLiteral("kept"));
    const qint64 deleted = keep(QStringLiteral("deleted"));
    TfrmCalendar *calendar = showLogbook();

    clickEvent(calendar, deleted, Qt::RightButton);
    // Sets the menu's entries for the clicked event without putting the menu on the screen, so the
    // entry can be triggered directly.
    calendar->prepareEventMenu();
    ASSERT_TRUE(calendar->deleteEntry()->isEnabled());
    calendar->deleteEntry()->trigger();

    EXPECT_EQ(window->session().itemTable().findById(deleted), nullptr);
    EXPECT_EQ(window->session().itemTable().count(), 1);
    // A row of -1 means that the day has no event for this id; the other item must keep its row.
    EXPECT_EQ(calendar->dayModel().rowOfEvent(deleted), -1);
    EXPECT_GE(calendar->dayModel().rowOfEvent(kept), 0);
    // 0 stands for no chosen event. The choice does not pass to a neighbour, which is why the
    // delete command goes off again.
    EXPECT_EQ(calendar->selectedEventId(), 0);
    EXPECT_FALSE(entries().deleteSelected->isEnabled());
    EXPECT_EQ(window->calendar(), calendar);
}

TEST_F(LogbookWindowTest, ImagesAndDefaultFreeTheLogbook)
{
    keep(QStringLiteral("words"));
    showLogbook();
    // The slider and the logbook share the list panel, so opening either one frees the other; the
    // test goes both ways.
    entries().images->trigger();
    EXPECT_EQ(window->calendar(), nullptr);
    EXPECT_NE(window->imageSlider(), nullptr);
    // The logbook keeps copying off while no event is chosen; leaving it turns the command on
    // again.
    EXPECT_TRUE(entries().copyToClipboard->isEnabled());

    showLogbook();
    EXPECT_EQ(window->imageSlider(), nullptr);
    ASSERT_NE(window->calendar(), nullptr);
    entries().defaultView->trigger();
    EXPECT_EQ(window->calendar(), nullptr);
    EXPECT_TRUE(window->views().isVisible());
    EXPECT_TRUE(entries().defaultView->isChecked());
}

// "Open File/Folder/URL" of the event menu, by what the item's caption names.
struct OpeningCase
{
    const char *name;
    // The address itself for a link, or a path below the data folder for a file or folder.
    const char *caption;
    qint32 contentType;
    const char *fileInDataFolder; // written with text before the item is opened; null for none
    // Registers ".log" with the fake launcher. With it notes.log goes to the desktop, while
    // notes.zzq has no application and goes to the text editor.
    bool extensionHasApplication;
    const char *openedUrl;  // what the desktop was asked to open: data folder for "D:", else as it is
    const char *editedFile; // what went to the text editor, below the data folder
};

const OpeningCase openingCases[] = {
    {"Link", "https://example.org/page", ctLink, nullptr, false, "https://example.org/page", nullptr},
    {"EmailAddress", "someone@example.org", ctLink, nullptr, false, "mailto:someone@example.org", nullptr},
    {"TextFileOfAnUnregisteredExtension", "notes.zzq", ctFile, "notes.zzq", false, nullptr, "notes.zzq"},
    {"TextFileOfARegisteredExtension", "notes.log", ctFile, "notes.log", true, "D:notes.log", nullptr},
    {"StoredFolder", "Holiday", ctFolder, "Holiday/a.txt", false, "D:Holiday", nullptr},
    // A caption that would leave the data folder opens nothing outside it.
    {"CaptionLeavingTheDataFolder", "../outside.txt", ctFile, nullptr, false, nullptr, nullptr},
};

class LogbookOpeningTest : public LogbookWindowTest, public ::testing::WithParamInterface<OpeningCase>
{};

TEST_P(LogbookOpeningTest, OpensTheItemAsItsCaptionSays)
{
    const OpeningCase &test = GetParam();
    // Gives the caption "../outside.txt" a file to lead to, so that the case expecting no opening
    // does not rest on a file that is simply absent.
    TestEnvironment::writeFile(programFolder() + QStringLiteral("outside.txt"), QByteArray("not for the logbook"));
    // Writing "Holiday/a.txt" also creates the folder that the stored folder's case opens.
    if (test.fileInDataFolder)
        TestEnvironment::writeFile(dataFolder() + QLatin1String(test.fileInDataFolder), QByteArray("plain text\n"));
    if (test.extensionHasApplication)
        launcher.extensionsWithApplication << QStringLiteral(".log");
    const qint64 id = addItem(QLatin1String(test.caption), test.contentType);
    TfrmCalendar *calendar = showLogbook();

    clickEvent(calendar, id, Qt::RightButton);
    calendar->prepareEventMenu();
    ASSERT_TRUE(calendar->openEntry()->isEnabled());
    calendar->openEntry()->trigger();

    QList<QUrl> expectedUrls;
    if (test.openedUrl) {
        const QString url = QLatin1String(test.openedUrl);
        expectedUrls << (url.startsWith(QLatin1String("D:")) ? QUrl::fromLocalFile(dataFolder() + url.mid(2))
                                                             : QUrl(url));
    }
    // Whole lists are compared, so a second request fails the test too, and a case without an
    // expected URL demands that the desktop was asked for nothing.
    EXPECT_EQ(launcher.opened, expectedUrls);
    QStringList expectedEdits;
    if (test.editedFile)
        expectedEdits << dataFolder() + QLatin1String(test.editedFile);
    EXPECT_EQ(launcher.editedFiles, expectedEdits);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogbookOpeningTest, ::testing::ValuesIn(openingCases), caseName);

} // namespace
