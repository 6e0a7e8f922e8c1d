/*
 * Tests the picture slider from the folder listing through the thumbnail strip to the whole
 * window, on real picture files in a temporary folder. Thumbnails and the big picture are decoded
 * in the background and arrive through the event loop, so the tests ask for something and then
 * wait until it is shown. The folder object is declared before the slider in each test, so the
 * files outlast the window that reads them.
 */
#include "quick/ImageSliderListing.h"
#include "quick/ImageSliderReading.h"
#include "quick/ImageSliderStrip.h"
#include "quick/TfrmImageSlider.h"

#include "support/LogCapture.h"
#include "support/TestEnvironment.h"
#include "support/TestPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A data folder in a temporary folder, with pictures written into it.
class DataFolder
{
public:
    // Ends with a slash, so names are appended directly; the listing tests rely on this form when
    // they compare whole paths.
    QString path() const { return m_folder.path() + QLatin1Char('/'); }

    // The bytes are PNG whatever extension the name has. The name may contain a sub-folder, as in
    // x.png/inner.png.
    QString addPicture(const QString &name, QSize size, QColor colour = Qt::darkCyan) const
    {
        const QString file = path() + name;
        TestEnvironment::writeFile(file, TestPictures::makePng(size, colour));
        return file;
    }
    QString addFile(const QString &name, const QByteArray &bytes) const
    {
        const QString file = path() + name;
        TestEnvironment::writeFile(file, bytes);
        return file;
    }

private:
    // Removes the folder and its files when it is destroyed.
    QTemporaryDir m_folder;
};

// The slider over a data folder, shown at a size smaller than a large picture.
std::unique_ptr<TfrmImageSlider> sliderOver(const DataFolder &folder, QSize size = QSize(640, 480))
{
    std::unique_ptr<TfrmImageSlider> slider(CreateImageSlider(folder.path(), nullptr));
    // With the attribute set, closing the window would delete the object that the unique_ptr
    // deletes again.
    slider->setAttribute(Qt::WA_DeleteOnClose, false); // the test owns it
    slider->resize(size);
    slider->show();
    return slider;
}

bool waitUntilShown(const TfrmImageSlider &slider, const QString &path)
{
    // Runs the event loop, without which a decoded picture could not arrive. The path must equal
    // the slider's own spelling exactly, so tests use paths from the folder object or from the
    // gallery.
    return QTest::qWaitFor([&] { return slider.shownPicture() == path; }, 10000);
}

// What the listing does with each kind of entry of the data folder.
struct ListingCase
{
    const char *name;
    bool folder; // a sub-folder of that name, holding a picture of its own
    bool listed;
};

// The files hold the same kind of PNG data, so the name alone decides. Upper-case extensions are
// not listed, only the last extension counts (photo.png.txt is out), and a folder named x.png is
// neither listed nor searched.
const ListingCase listingCases[] = {
    {"photo.png", false, true},
    {"photo.jpg", false, true},
    {"photo.jpeg", false, true},
    {"drawing.bmp", false, true},
    {"moving.gif", false, true},
    {"icon.ico", false, true},
    {"chart.emf", false, true},
    {"chart.wmf", false, true},
    {"PHOTO.JPG", false, false},
    {"photo.Png", false, false},
    {"notes.txt", false, false},
    {"photo.png.txt", false, false},
    {"no extension", false, false},
    {"holiday.png-File.zip", false, false},
    {"x.png", true, false},
};

TEST(ImageSliderListingTest, ListsThePicturesDirectlyInTheFolderByTheirExtensionAsWritten)
{
    DataFolder folder;
    QStringList expected;
    for (const ListingCase &entry : listingCases) {
        const QString name = QLatin1String(entry.name);
        if (entry.folder)
            folder.addPicture(name + QStringLiteral("/inner.png"), QSize(4, 4));
        else
            folder.addFile(name, TestPictures::makePng(QSize(4, 4), Qt::red));
        if (entry.listed)
            expected << folder.path() + name;
    }

    QStringList listed = ListSliderPictures(folder.path());
    // Both lists are sorted because the order of the listing is not what this test is about.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    // A folder that does not exist gives an empty list instead of an error.
    EXPECT_TRUE(ListSliderPictures(folder.path() + QStringLiteral("missing/")).isEmpty());
}

// A picture whose decoding takes a noticeable time: noise does not compress.
QString addNoisePicture(const DataFolder &folder, const QString &name, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    // Seeded from the length of the name, so every run gets the same picture; names of equal
    // length give equal noise.
    QRandomGenerator random(name.size());
    for (int y = 0; y < size.height(); ++y) {
        // Format_RGB32 stores each pixel in 32 bits. The top byte is not colour and is set to
        // 0xff, as the format expects.
        auto *line = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return folder.addFile(name, TestPictures::encoded(picture));
}

TEST(ImageSliderStripTest, ThumbnailsAreDecodedWhileTheWindowThreadDoesOtherWork)
{
    DataFolder folder;
    QStringList paths;
    for (const char *name : {"one.png", "two.png", "three.png"})
        paths << addNoisePicture(folder, QLatin1String(name), QSize(1600, 1200));
    QElapsedTimer timer;
    timer.start();
    // Decodes the same files to the same bounds on this thread first, as the yardstick for the
    // time spent taking in the workers' results.
    for (const QString &path : paths)
        ASSERT_FALSE(PictureReading::decode(path, TfrmImageSlider::ThumbnailBounds).isNull());
    const qint64 decodingHereMs = timer.elapsed();

    // The model gets a reference to the reading, which is therefore declared first and destroyed
    // last.
    PictureReading reading(TfrmImageSlider::ThumbnailBounds);
    ThumbnailStripModel model(paths, reading);
    for (int row = 0; row < model.rowCount(); ++row) {
        EXPECT_FALSE(model.data(model.index(row), Qt::DecorationRole).value<QPixmap>().isNull());
        EXPECT_FALSE(model.thumbnailArrived(row)) << "decoded while the view asked";
    }

    // The window thread only takes in what the workers finished while it slept; taking it
    // in must cost far less than decoding.
    qint64 takingInMs = 0;
    timer.restart();
    while (!(model.thumbnailArrived(0) && model.thumbnailArrived(1) && model.thumbnailArrived(2))
           && timer.elapsed() < 30000) {
        // Sleeping instead of running the event loop keeps this thread out of the work. Finished
        // results wait as queued calls to the reading, and sendPostedEvents delivers just those,
        // so the inner timer measures only the taking in.
        QThread::msleep(20);
        QElapsedTimer takingIn;
        takingIn.start();
        QCoreApplication::sendPostedEvents(&reading, QEvent::MetaCall);
        takingInMs += takingIn.elapsed();
    }
    for (int row = 0; row < model.rowCount(); ++row) {
        // The loop above also ends after 30 seconds; this check then names the row that is still
        // missing.
        ASSERT_TRUE(model.thumbnailArrived(row)) << row;
        const QPixmap thumbnail = model.data(model.index(row), Qt::DecorationRole).value<QPixmap>();
        // 1600 x 1200 scaled by 0.06 gives 96 x 72, so the proportions are kept.
        EXPECT_EQ(thumbnail.size(), QSize(96, 72)); // 4:3 brought into the bounds
    }
    // The limit is relative, so it holds on slow and fast machines: if decoding took 600 ms here,
    // taking in must stay below 300 ms.
    EXPECT_LT(takingInMs, decodingHereMs / 2) << "decoding took " << decodingHereMs << " ms here";
}

TEST(ImageSliderTest, ShowsTheFirstPictureAtItsNaturalSizeWithScrollBarsWhenLarger)
{
    DataFolder folder;
    const QString large = folder.addPicture(QStringLiteral("large.png"), QSize(1500, 1100), Qt::darkRed);
    auto slider = sliderOver(folder);
    ASSERT_EQ(slider->pictureCount(), 1);
    EXPECT_EQ(slider->chosenRow(), 0);
    ASSERT_TRUE(waitUntilShown(*slider, large));

    EXPECT_EQ(slider->pictureLabel()->size(), QSize(1500, 1100));
    // The middle of the picture, to show that the label holds the real content at full size and
    // not just an area of the right dimensions.
    EXPECT_EQ(slider->pictureLabel()->pixmap().toImage().pixelColor(750, 550), QColor(Qt::darkRed));
    QTest::qWait(50); // the scroll area lays out
    EXPECT_TRUE(slider->pictureArea()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(slider->pictureArea()->verticalScrollBar()->isVisible());
    EXPECT_TRUE(slider->messageText().isEmpty());
}

TEST(ImageSliderTest, ASmallPictureIsNotEnlarged)
{
    DataFolder folder;
    const QString small = folder.addPicture(QStringLiteral("small.png"), QSize(40, 30));
    auto slider = sliderOver(folder);
    ASSERT_TRUE(waitUntilShown(*slider, small));
    EXPECT_EQ(slider->pictureLabel()->size(), QSize(40, 30));
    QTest::qWait(50);
    EXPECT_FALSE(slider->pictureArea()->horizontalScrollBar()->isVisible());
}

TEST(ImageSliderTest, KeysMoveThroughTheStripAndTheBigPictureFollows)
{
    DataFolder folder;
    // The widths are 100, 110, 120 and 130, so the size of the label alone tells which picture is
    // shown.
    for (int i = 0; i < 4; ++i)
        folder.addPicture(QStringLiteral("picture%1.png").arg(i), QSize(100 + 10 * i, 80));
    auto slider = sliderOver(folder);
    ASSERT_EQ(slider->pictureCount(), 4);
    const ThumbnailStripModel &gallery = *slider->gallery();
    QListView *strip = slider->strip();
    EXPECT_EQ(strip->accessibleName(), QStringLiteral("Pictures"));
    EXPECT_EQ(slider->pictureArea()->accessibleName(), QStringLiteral("Picture"));
    ASSERT_TRUE(waitUntilShown(*slider, gallery.pathAt(0)));

    // Checks that strip, label and accessible description agree on one row. Expected values are
    // taken from the gallery by row, so the test does not assume an order of the files; the trace
    // adds the row to failure messages.
    const auto expectShown = [&](int row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(slider->chosenRow(), row);
        ASSERT_TRUE(waitUntilShown(*slider, gallery.pathAt(row)));
        EXPECT_EQ(slider->pictureLabel()->size(), QImage(gallery.pathAt(row)).size());
        EXPECT_EQ(slider->pictureArea()->accessibleDescription(), gallery.fileNameAt(row));
    };
    QTest::keyClick(strip, Qt::Key_Right);
    expectShown(1);
    QTest::keyClick(strip, Qt::Key_End);
    expectShown(3);
    QTest::keyClick(strip, Qt::Key_Left);
    expectShown(2);
    QTest::keyClick(strip, Qt::Key_Home);
    expectShown(0);
    // Already at the first picture: Left must stay at row 0 and not wrap round to row 3.
    QTest::keyClick(strip, Qt::Key_Left);
    expectShown(0);
}

TEST(ImageSliderTest, ADamagedFileShowsABrokenMarkAndATextAndTheOthersStillShow)
{
    DataFolder folder;
    const QString damaged = folder.addFile(QStringLiteral("damaged.png"), QByteArray("\x89PNG\r\n\x1a\n garbage"));
    const QString good = folder.addPicture(QStringLiteral("good.png"), QSize(60, 50));
    LogCapture log;
    auto slider = sliderOver(folder);
    const ThumbnailStripModel &gallery = *slider->gallery();
    // The order of the two files is not assumed. With two rows, 1 - damagedRow is the good one in
    // either case.
    const int damagedRow = gallery.pathAt(0) == damaged ? 0 : 1;
    slider->strip()->setCurrentIndex(gallery.index(damagedRow));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !slider->messageText().isEmpty(); }, 10000));
    EXPECT_TRUE(slider->messageText().contains(QStringLiteral("cannot be shown")));
    EXPECT_TRUE(slider->messageText().contains(QStringLiteral("damaged.png")));
    // No path is reported as shown while the message stands in place of the picture.
    EXPECT_TRUE(slider->shownPicture().isEmpty());
    // The strip finds out about the damage through its own thumbnail, separately from the big
    // picture, so it needs its own wait. The pixmap checked next is then the broken mark.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gallery.thumbnailBroken(damagedRow); }, 10000));
    EXPECT_FALSE(gallery.data(gallery.index(damagedRow), Qt::DecorationRole).value<QPixmap>().isNull());
    const bool logged = std::any_of(log.messages().begin(), log.messages().end(), [](const LogCapture::Message &m) {
        return m.category == QStringLiteral("tucklo.quick") && m.type == QtWarningMsg;
    });
    EXPECT_TRUE(logged);

    // Moving on must clear the message and show the good picture, so one damaged file does not
    // spoil the slider.
    slider->strip()->setCurrentIndex(gallery.index(1 - damagedRow));
    ASSERT_TRUE(waitUntilShown(*slider, good));
    EXPECT_EQ(slider->pictureLabel()->size(), QSize(60, 50));
    EXPECT_TRUE(slider->messageText().isEmpty());
}

TEST(ImageSliderTest, AFolderWithoutPicturesSaysSo)
{
    DataFolder folder;
    folder.addFile(QStringLiteral("notes.txt"), "text");
    // A picture in a sub-folder does not count, so the folder still passes as having none.
    folder.addPicture(QStringLiteral("Stored folder/inside.png"), QSize(10, 10));
    auto slider = sliderOver(folder);
    EXPECT_EQ(slider->pictureCount(), 0);
    // With no pictures there is no row to choose, and -1 stands for that.
    EXPECT_EQ(slider->chosenRow(), -1);
    EXPECT_EQ(slider->messageText(), QStringLiteral("No pictures are stored in the data folder."));
    EXPECT_FALSE(slider->strip()->isVisible());
    // Gives a picture that was wrongly requested time to turn up before the check.
    QTest::qWait(100);
    EXPECT_TRUE(slider->shownPicture().isEmpty());
}

// Closing the slider while its workers are busy with thousands of thumbnails: the window
// goes at once and nothing arrives afterwards.
TEST(ImageSliderTest, ClosingWhileThumbnailsAreDecodedStopsCleanly)
{
    DataFolder folder;
    // Encoded once and written a thousand times, since only the amount of decoding matters here.
    const QByteArray png = TestPictures::makePng(QSize(800, 600), Qt::blue);
    for (int i = 0; i < 1000; ++i)
        folder.addFile(QStringLiteral("p%1.png").arg(i), png);
    auto slider = sliderOver(folder, QSize(4000, 600)); // many thumbnails in sight
    const ThumbnailStripModel &gallery = *slider->gallery();
    // Asks for each thumbnail, including those out of sight, so that the queue is as long as it
    // can be; the returned pixmaps are not needed.
    for (int row = 0; row < gallery.rowCount(); ++row)
        gallery.data(gallery.index(row), Qt::DecorationRole);
    // Lets the workers get started, so that closing meets decoding under way and not only waiting
    // requests.
    QTest::qWait(20);

    QElapsedTimer closing;
    closing.start();
    // Destroys the slider while requests are still open. The gallery reference above points into
    // it and must not be used from here on. The limit of two seconds fails a close that first
    // works through the whole queue, if that takes longer.
    slider.reset();
    EXPECT_LT(closing.elapsed(), 2000);
    QTest::qWait(100); // nothing queued for the slider is delivered
}

} // namespace
