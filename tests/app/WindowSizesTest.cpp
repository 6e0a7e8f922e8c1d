/*
 * Measures the laid-out main window: whether controls fit at the smallest size, how the width is
 * divided between list and preview, and whether an empty history shows a hint. The fixture writes
 * the settings, builds the window and waits until it is on screen, because sizes and pictures mean
 * little before the layout has run. The hint is found by counting dark pixels, not by reading a
 * text.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"
#include "history/ItemViews.h"
#include "store/ItemTable.h"
#include "window/CentrePane.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class WindowSizesTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    WindowUnderTest start(const QList<std::pair<QString, QString>> &settings, const QSize &size)
    {
        writeSettings(settings);
        auto window = WindowUnderTest(programFolder(), services());
        EXPECT_TRUE(window->createdSuccessfully());
        // The size is set before showing, so the first layout already works with it.
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Handles what is still queued after the window is exposed, so that the tests measure a
        // settled layout.
        QApplication::processEvents();
        return window;
    }
    // The list is the first part of the splitter; value(0) gives 0 instead of failing if there are
    // no parts.
    static int listWidth(TfrmMain &window) { return window.frame().centre()->splitter()->sizes().value(0); }
};

TEST_F(WindowSizesTest, AtTheSmallestSizeNoControlIsCut)
{
    WindowUnderTest window = start({}, QSize(1000, 700));
    // Asks for less than the window allows; it must stop at MinimumSize, and everything below is
    // measured there.
    window->resize(200, 150);
    QApplication::processEvents();
    EXPECT_EQ(window->size(), TfrmMain::MinimumSize);
    const QRect inside = window->rect();
    for (const QToolButton *entry : window->frame().navigation()->findChildren<QToolButton *>()) {
        // Hidden buttons and those without the navEntry property are passed over. A missing
        // property reads as false.
        if (entry->isVisible() && entry->property("navEntry").toBool())
            EXPECT_GE(entry->width(), entry->sizeHint().width()) << entry->text().toStdString() << " is cut";
    }
    const CentrePane *centre = window->frame().centre();
    EXPECT_GE(centre->listPanel()->width(), CentrePane::MinimumListWidth);
    EXPECT_GE(centre->previewPane()->width(), 160);
    for (const QWidget *part :
         {static_cast<const QWidget *>(centre->listPanel()), static_cast<const QWidget *>(centre->previewPane())}) {
        // A widget's own position is relative to its parent, so it is mapped to the window before
        // it is compared with the window's rectangle.
        const QRect at(part->mapTo(window.get(), QPoint(0, 0)), part->size());
        EXPECT_TRUE(inside.contains(at)) << part->objectName().toStdString();
    }
}

TEST_F(WindowSizesTest, TheTableTakesItsShareUntilTheUserPlacesTheDivider)
{
    struct Case
    {
        const char *storedPlace; // empty: never placed
        int expectedPercent;     // of the splitter's width; 0: the stored place in pixels
    };
    for (const Case &c : {Case{"", CentrePane::TableSharePercent}, Case{"500", 0}}) {
        QList<std::pair<QString, QString>> settings{{QStringLiteral("ActiveLevel"), QStringLiteral("1")}};
        // For an unplaced divider the key is left out entirely instead of being stored empty.
        if (*c.storedPlace)
            settings.append({QStringLiteral("Main Splitter Horizontal"), QLatin1String(c.storedPlace)});
        WindowUnderTest window = start(settings, QSize(1500, 800));
        const int total = window->frame().centre()->splitter()->width();
        // The share is compared with a tolerance of 12 pixels, as the splitter's width includes
        // its handle and the division drops fractions. A stored place must be met exactly.
        if (c.expectedPercent)
            EXPECT_NEAR(listWidth(*window), total * c.expectedPercent / 100, 12) << c.storedPlace;
        else
            EXPECT_EQ(listWidth(*window), 500);
    }
}

} // namespace

namespace {

// Dark pixels in the middle band of a view, where the empty list's text stands.
int textPixelsInTheMiddle(QWidget *viewport)
{
    const QImage picture = viewport->grab().toImage();
    const QColor background = viewport->palette().color(QPalette::Base);
    int count = 0;
    // The band is 40 rows high: in a picture of 400 rows it covers rows 180 to 219.
    for (int y = picture.height() / 2 - 20; y < picture.height() / 2 + 20; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // A pixel counts if it is more than 60 grey levels darker than the background; on
            // white (255) that means below 195. Fainter shades, such as the edges of smoothed
            // letters, are ignored.
            if (qGray(picture.pixel(x, y)) < qGray(background.rgb()) - 60)
                ++count;
        }
    }
    return count;
}

TEST_F(WindowSizesTest, AnEmptyHistorySaysWhatToDoInBothViews)
{
    for (const char *level : {"2", "1"}) {
        WindowUnderTest window = start({{QStringLiteral("ActiveLevel"), QLatin1String(level)}}, QSize(1000, 700));
        QWidget *viewport = window->views().shownItemView()->viewport();
        // More than 50 pixels are asked for, so that a few stray dark ones do not pass for a text.
        EXPECT_GT(textPixelsInTheMiddle(viewport), 50) << "view " << level << " says nothing";

        ItemRecord record;
        record.caption = QStringLiteral("x");
        record.theContent = record.caption;
        record.lastUsed = 45000;
        const qint64 id = window->session().itemTable().append(record);
        // Lets the view take in the new row and repaint. The row itself stands outside the middle
        // band, so the count must fall to 0.
        QApplication::processEvents();
        EXPECT_EQ(textPixelsInTheMiddle(viewport), 0) << "view " << level << " still says it is empty";
        window->session().itemTable().remove(id); // the next round starts empty again
    }
}

} // namespace
