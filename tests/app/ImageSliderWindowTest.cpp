/*
 * Checks that the picture slider takes the place of the item views inside the list panel, and that
 * choosing another command frees it and brings those views back. The fixture starts and shows a
 * window over a portable folder; a test then puts pictures into the data folder before it opens
 * the slider through the navigation pane. The second suite runs one body over several closing
 * actions, so they are all held to the same result.
 */
#include "FakeWindowServices.h"
#include "PortableInstall.h"
#include "WindowUnderTest.h"

#include "app/TfrmMain.h"

#include "capture/PictureCapture.h"
#include "history/ItemViews.h"
#include "quick/TfrmImageSlider.h"
#include "store/ItemTable.h"
#include "support/CaseNames.h"
#include "support/TestEnvironment.h"
#include "support/TestPictures.h"
#include "window/CentrePane.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ImageSliderWindowTest : public ::testing::Test, public FakeWindowServices, public PortableInstall
{
protected:
    // Creation is checked with EXPECT because ASSERT needs a function returning void; after a
    // failed creation the caller still goes on. The window is shown here because a child of a
    // hidden window never counts as visible, whatever the tests do later.
    WindowUnderTest start()
    {
        writeSettings({}, true);
        auto window = WindowUnderTest(programFolder(), services());
        EXPECT_TRUE(window->createdSuccessfully());
        window->show();
        return window;
    }

    static const NavigationActions &actions(TfrmMain &window) { return window.frame().navigation()->actions(); }

    // Finds the button by the action it presents and returns null when no button carries that
    // action, so callers test the result before use.
    static QToolButton *buttonOf(TfrmMain &window, QAction *action)
    {
        for (QToolButton *button : window.frame().navigation()->findChildren<QToolButton *>()) {
            if (button->defaultAction() == action)
                return button;
        }
        return nullptr;
    }
};

TEST_F(ImageSliderWindowTest, TheImagesEntryShowsTheStoredPicturesOverTheItemsFromTheKeyboard)
{
    auto window = start();
    const qint64 id =
        window->session().pictureCapture().CapturePicture(TestPictures::filled(QSize(320, 200), Qt::darkGreen));
    ASSERT_NE(id, 0);
    // The caption of a stored picture is its path below the data folder.
    const QString stored = dataFolder() + window->session().itemTable().findById(id)->caption;
    TestEnvironment::writeFile(dataFolder() + QStringLiteral("Holiday/beach.png"),
                               TestPictures::makePng(QSize(8, 8), Qt::yellow)); // a stored folder item
    QAction *layoutCommands[] = {actions(*window).saveLayout, actions(*window).defaultLayout,
                                 actions(*window).exportToExcel};
    // The slider must leave these commands as they were, so their states are recorded before it
    // opens and compared as a whole afterwards.
    QList<bool> enabledBefore;
    for (QAction *command : layoutCommands)
        enabledBefore << command->isEnabled();

    QToolButton *images = buttonOf(*window, actions(*window).images);
    ASSERT_NE(images, nullptr);
    ASSERT_TRUE(images->isEnabled());
    EXPECT_TRUE(images->focusPolicy() & Qt::TabFocus);
    // Goes through the button's own key handling instead of triggering the action, which also
    // proves that the keyboard alone is enough.
    QTest::keyClick(images, Qt::Key_Space);

    TfrmImageSlider *slider = window->imageSlider();
    ASSERT_NE(slider, nullptr);
    QWidget *listPanel = window->frame().centre()->listPanel();
    EXPECT_EQ(slider->parentWidget(), listPanel);
    EXPECT_TRUE(slider->isVisible());
    EXPECT_FALSE(window->views().isVisible());
    // Gives the event loop time to lay out the panel before the sizes are compared.
    QTest::qWait(20);
    EXPECT_EQ(slider->geometry(), listPanel->rect());
    // Two pictures are on disk by now, but the one inside the Holiday folder is not counted.
    EXPECT_EQ(slider->pictureCount(), 1);
    // The picture may appear some time after the slider does, so this waits up to ten seconds for
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->shownPicture() == stored; }, 10000));
    EXPECT_EQ(slider->pictureLabel()->size(), QSize(320, 200));
    EXPECT_EQ(window->focusWidget(), slider->strip());

    QList<bool> enabledAfter;
    for (QAction *command : layoutCommands)
        enabledAfter << command->isEnabled();
    EXPECT_EQ(enabledAfter, enabledBefore);

    images->click(); // chosen again: the same slider stays
    EXPECT_EQ(window->imageSlider(), slider);
}

// What closes the slider and brings the item views back.
struct ClosingCase
{
    const char *name;
    std::function<void(TfrmMain &)> close;
};

class ImageSliderClosingTest : public ImageSliderWindowTest, public ::testing::WithParamInterface<ClosingCase>
{};

TEST_P(ImageSliderClosingTest, FreesTheSliderAndShowsTheItemsAgain)
{
    auto window = start();
    TestEnvironment::writeFile(dataFolder() + QStringLiteral("picture.png"),
                               TestPictures::makePng(QSize(64, 48), Qt::blue));
    actions(*window).images->trigger();
    ASSERT_NE(window->imageSlider(), nullptr);
    QWidget *listPanel = window->frame().centre()->listPanel();

    GetParam().close(*window);
    EXPECT_EQ(window->imageSlider(), nullptr);
    // Looks among the panel's children too: a slider that was only hidden or forgotten by the
    // window would still be found here. No events are processed by the test after closing, so a
    // deletion left for the event loop would fail as well.
    EXPECT_TRUE(listPanel->findChildren<TfrmImageSlider *>().isEmpty());
    EXPECT_TRUE(window->views().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageSliderClosingTest,
    ::testing::Values(ClosingCase{"Default", [](TfrmMain &w) { w.frame().navigation()->actions().defaultView->trigger(); }},
                      ClosingCase{"Research",
                                  [](TfrmMain &w) { w.frame().navigation()->actions().researchView->trigger(); }},
                      // Adding a text empties the preview first.
                      ClosingCase{"AddTextItem", [](TfrmMain &w) { w.frame().navigation()->actions().addText->trigger(); }}),
    caseName);

} // namespace
