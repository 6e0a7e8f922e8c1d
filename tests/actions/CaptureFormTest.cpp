/*
 * Drives the screen capture window with simulated mouse and keyboard input and checks the
 * rectangle, the return value and the look of the window. The table of gestures goes through the
 * blocking TfrmCaptureForm::Execute: execute queues a callback first, and that callback plays the
 * gesture once the modal window is up. Two later tests build the form directly instead, so that
 * they can look at it in the middle of a drag or give it a size other than the picture's.
 */
#include "actions/TfrmCaptureForm.h"
#include "support/CaseNames.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QImage frozenScreen()
{
    // The picture is as large as the primary screen, which the window covers, so window points and
    // picture pixels agree and the cases can expect the same numbers they drag.
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(40, 90, 160));
    return picture;
}

// What the user does in the capture window while Execute waits.
using Gesture = std::function<void(QWidget *form)>;

struct ExecuteResult
{
    bool ok = false;
    QRect rectangle;
    bool sawWindow = false;
    Qt::WindowFlags flags;
    QRect geometry;
};

// Execute does not return until the window closes, so everything that happens inside it has to be
// queued beforehand. The lambda may capture by reference because result and gesture outlive the
// wait.
ExecuteResult execute(const Gesture &gesture)
{
    ExecuteResult result;
    result.rectangle = QRect(1, 2, 3, 4); // must stay as it is unless a drag ends
    // A zero timer fires only when an event loop runs, here the one inside Execute, by which time
    // the modal window exists.
    QTimer::singleShot(0, [&] {
        QWidget *form = QApplication::activeModalWidget();
        result.sawWindow = form != nullptr;
        if (!form)
            return;
        // Flags and geometry are copied before the gesture, since the gesture may close the
        // window.
        result.flags = form->windowFlags();
        result.geometry = form->geometry();
        gesture(form);
        // A gesture that ends nothing leaves the window open; Esc closes it then.
        if (form->isVisible())
            QTest::keyClick(form, Qt::Key_Escape);
    });
    result.ok = TfrmCaptureForm::Execute(frozenScreen(), result.rectangle);
    return result;
}

// Sends press, two moves and release in window coordinates. The halfway move makes the rectangle
// change more than once: from (10, 20) to (110, 70) it passes through (60, 45).
void drag(QWidget *form, QPoint from, QPoint to)
{
    QTest::mousePress(form, Qt::LeftButton, {}, from);
    QTest::mouseMove(form, (from + to) / 2);
    QTest::mouseMove(form, to);
    QTest::mouseRelease(form, Qt::LeftButton, {}, to);
}

struct GestureCase
{
    const char *name;
    Gesture gesture;
    bool ok;
    QRect rectangle;
};

class CaptureFormGestures : public ::testing::TestWithParam<GestureCase>
{};

TEST_P(CaptureFormGestures, GiveTheirRectangle)
{
    const ExecuteResult result = execute(GetParam().gesture);
    // Without a window the gesture never ran, so comparing the outcome would say nothing.
    ASSERT_TRUE(result.sawWindow);
    EXPECT_EQ(result.ok, GetParam().ok);
    EXPECT_EQ(result.rectangle, GetParam().rectangle);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptureFormGestures,
                         ::testing::Values(GestureCase{"dragDownRight",
                                                       [](QWidget *f) {
                                                           // Width and height are plain differences, 110 - 10 =
                                                           // 100 and 70 - 20 = 50. A QRect built from the two
                                                           // corner points would count both ends and give 101
                                                           // by 51.
                                                           drag(f, {10, 20}, {110, 70});
                                                       },
                                                       true, QRect(10, 20, 100, 50)},
                                           GestureCase{"dragUpLeftIsNormalised",
                                                       [](QWidget *f) {
                                                           drag(f, {110, 70}, {10, 20});
                                                       },
                                                       true, QRect(10, 20, 100, 50)},
                                           GestureCase{"dragUpRight",
                                                       [](QWidget *f) {
                                                           // Only the vertical direction is reversed here: x
                                                           // runs from 10 to 60 and y from 70 to 20, so the top
                                                           // left corner (10, 20) is a point the mouse never
                                                           // touched.
                                                           drag(f, {10, 70}, {60, 20});
                                                       },
                                                       true, QRect(10, 20, 50, 50)},
                                           GestureCase{"clickWithoutMove",
                                                       [](QWidget *f) {
                                                           // A click counts as a finished drag: Execute returns
                                                           // true with an empty rectangle at the point, so a
                                                           // caller has to expect a size of 0 by 0.
                                                           QTest::mouseClick(f, Qt::LeftButton, {}, {30, 30});
                                                       },
                                                       true, QRect(30, 30, 0, 0)},
                                           GestureCase{"escape", [](QWidget *f) { QTest::keyClick(f, Qt::Key_Escape); },
                                                       false, QRect(1, 2, 3, 4)},
                                           GestureCase{"escapeMidDrag",
                                                       [](QWidget *f) {
                                                           // The button is still down when Esc arrives, and the
                                                           // half-drawn rectangle must not reach the caller's
                                                           // variable.
                                                           QTest::mousePress(f, Qt::LeftButton, {}, {10, 10});
                                                           QTest::mouseMove(f, {50, 50});
                                                           QTest::keyClick(f, Qt::Key_Escape);
                                                       },
                                                       false, QRect(1, 2, 3, 4)},
                                           GestureCase{"rightButtonDoesNotDrag",
                                                       [](QWidget *f) {
                                                           // Neither event closes the window, so the Esc sent
                                                           // by execute ends it and gives false.
                                                           QTest::mousePress(f, Qt::RightButton, {}, {10, 10});
                                                           QTest::mouseRelease(f, Qt::RightButton, {}, {80, 80});
                                                       },
                                                       false, QRect(1, 2, 3, 4)},
                                           GestureCase{"otherKeysDoNotClose",
                                                       [](QWidget *f) { QTest::keyClick(f, Qt::Key_Return); }, false,
                                                       QRect(1, 2, 3, 4)}),
                         caseName);

TEST(CaptureForm, CoversTheScreenWithoutABorderAboveOtherWindows)
{
    const ExecuteResult result = execute([](QWidget *) {});
    ASSERT_TRUE(result.sawWindow);
    EXPECT_TRUE(result.flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(result.flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(result.geometry, QGuiApplication::primaryScreen()->geometry());
}

TEST(CaptureForm, ShowsTheFrozenPictureAndTheRectangleWhileDragging)
{
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Shown without Execute, so the test keeps control while the button is down. The size equals
    // the picture's, which makes the scale 1.
    TfrmCaptureForm form(picture);
    form.resize(picture.size());
    form.show();
    QTest::mousePress(&form, Qt::LeftButton, {}, {20, 30});
    QTest::mouseMove(&form, {120, 100});
    ASSERT_TRUE(form.dragging());
    EXPECT_EQ(form.draggedRectangle(), QRect(20, 30, 100, 70));

    // The fixed format lets pixel values be compared directly with qRgb, whose alpha is always
    // 255.
    const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(5, 5), qRgb(255, 255, 255)); // the picture, untouched outside the frame
    // Looks at the 69 pixels of column 20 between the corners, y from 31 to 99. More than 10 dark
    // ones are enough, so the frame need not be a solid line.
    int darkOnEdge = 0;
    for (int y = 31; y < 100; ++y)
        darkOnEdge += qGray(shown.pixel(20, y)) < 128 ? 1 : 0;
    EXPECT_GT(darkOnEdge, 10) << "no frame on the rectangle's left edge";
    form.close();
}

TEST(CaptureForm, MapsWindowPointsToThePicturesPixels)
{
    // A screen drawn at twice its pixels: the window is half the picture's size.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::black);
    TfrmCaptureForm form(picture);
    form.resize(200, 150);
    form.show();
    // Each coordinate doubles, as 400 / 200 = 300 / 150 = 2: (10, 10) becomes (20, 20) and (60,
    // 35) becomes (120, 70), which leaves 100 by 50.
    QTest::mousePress(&form, Qt::LeftButton, {}, {10, 10});
    QTest::mouseMove(&form, {60, 35});
    QTest::mouseRelease(&form, Qt::LeftButton, {}, {60, 35});
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.draggedRectangle(), QRect(20, 20, 100, 50));
}

} // namespace
