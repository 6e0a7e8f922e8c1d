/*
 * Captures small generated pictures through PictureCapture and checks both sides of the result:
 * the item in the table and the file in the data folder. A capture encodes the pixels as PNG,
 * looks for a stored twin that has an item, and only then stores a new file under the first free
 * imageN.png, plain or as an archive. Each test gets its own fixture, and within a test the
 * captures build on one another, so their order decides the ids and names expected. Some tests
 * write files and records by hand to set up states that a capture alone would not produce.
 */
#include "CaptureFixture.h"

#include "capture/PictureCapture.h"
#include "common/FileSizes.h"
#include "common/TuckloError.h"
#include "settings/SettingsKeys.h"
#include "store/ItemFiles.h"
#include "support/TestPictures.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QProcess>

namespace {

// A small picture whose pixels depend on the seed.
QImage picture(int seed, QImage::Format format = QImage::Format_RGB32)
{
    // Masking with 0xff wraps each channel into 0 to 255. For seed 1 the pixel at x = 2, y = 3
    // gets red 26 + 31 = 57, green 21 + 1 = 22 and blue 6 + 5 = 11. qRgb gives full opacity, so an
    // ARGB32 picture starts opaque too.
    QImage image(17, 11, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 13 + seed * 31) & 0xff, (y * 7 + seed) & 0xff, (x * y + seed * 5) & 0xff));
    return image;
}

// Adds file helpers and the object under test to the shared fixture. The helpers append names
// straight to the folder strings, so those strings have to end in a separator.
class PictureCaptureTest : public CaptureFixture
{
protected:
    bool inDataFolder(const QString &name) const { return QFileInfo::exists(folders.dataFolder + name); }

    // Sorted by name and without subfolders, so a test can compare the whole list and notice a
    // stray file.
    QStringList storedFiles() const { return QDir(folders.dataFolder).entryList(QDir::Files, QDir::Name); }

    // The entries of an archive as `unzip -l` lists them.
    static QString archiveListing(const QString &path)
    {
        // Needs the unzip program on the path. The wait is false if it cannot start or takes more
        // than 10 seconds. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value, so after a failure the listing is still returned, possibly empty.
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), path});
        EXPECT_TRUE(unzip.waitForFinished(10000));
        return QString::fromUtf8(unzip.readAllStandardOutput());
    }

    // Initialised after the base class, whose context and recorder it is given. One object serves
    // all captures of a test.
    PictureCapture pictures{context, recorder};
};

TEST_F(PictureCaptureTest, EncodingDependsOnThePixelsOnly)
{
    const QByteArray plain = PictureCapture::encodePng(picture(1));
    EXPECT_EQ(PictureCapture::encodePng(picture(1)), plain);

    // Text, colour space and resolution are data a PNG could carry besides its pixels. If they
    // reached the bytes, the same picture copied twice could look like two.
    QImage decorated = picture(1);
    decorated.setText(QStringLiteral("Comment"), QStringLiteral("copied at noon"));
    decorated.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    decorated.setDotsPerMeterX(11811);
    EXPECT_EQ(PictureCapture::encodePng(decorated), plain);
    EXPECT_EQ(PictureCapture::encodePng(picture(1).copy()), plain);
    EXPECT_NE(PictureCapture::encodePng(picture(2)), plain);

    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(plain, "PNG"));
    // Loading may choose another pixel format, and QImage equality compares formats too, so the
    // decoded picture is converted first.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), picture(1));

    // RGB32 ignores alpha, hence ARGB32. One pixel with alpha 40 is enough to show whether the
    // encoder flattens the picture.
    QImage translucent = picture(3, QImage::Format_ARGB32);
    translucent.setPixel(0, 0, qRgba(10, 20, 30, 40));
    ASSERT_TRUE(decoded.loadFromData(PictureCapture::encodePng(translucent), "PNG"));
    EXPECT_EQ(decoded.pixel(0, 0), qRgba(10, 20, 30, 40)) << "transparency survives";
}

TEST_F(PictureCaptureTest, ANewPictureIsStoredAsTheFirstFreeImageFileWithItsThumbnail)
{
    // The icon list need not start empty. Appending puts the new thumbnail at the old count, which
    // is the index expected in contentType.
    const int iconsBefore = icons.iconList().count();
    const qint64 id = pictures.CapturePicture(picture(1));

    ASSERT_GT(id, 0);
    const ItemRecord &item = row(id);
    EXPECT_EQ(item.caption, QStringLiteral("image1.png"));
    EXPECT_EQ(item.theContent, QStringLiteral("image1.png"));
    EXPECT_EQ(item.contentType, iconsBefore) << "the index of the appended thumbnail";
    EXPECT_EQ(icons.iconList().count(), iconsBefore + 1);
    EXPECT_EQ(item.copiedFrom, QStringLiteral("Notes - Editor"));
    EXPECT_EQ(item.applicationName, QStringLiteral("editor"));
    EXPECT_EQ(item.itemSize, FileSizeKB(folders.dataFolder + QStringLiteral("image1.png")));
    EXPECT_EQ(TestEnvironment::readFile(folders.dataFolder + QStringLiteral("image1.png")),
              PictureCapture::encodePng(picture(1)));
    EXPECT_EQ(views.refreshes, QList<bool>{true}) << "the preview is rebuilt";
}

TEST_F(PictureCaptureTest, TheSamePictureTwiceKeepsOneItem)
{
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "zipped" : "plain");
        settings.write(SettingKeys::ZipFolder, zip);
        // Both the items and their files have to go before the next round. Files left behind would
        // keep their numbers, and the second picture would no longer become image2.png.
        table.clear();
        EmptyFolder(folders.dataFolder, false);

        const qint64 first = pictures.CapturePicture(picture(1));
        EXPECT_EQ(pictures.CapturePicture(picture(1)), first);
        const qint64 other = pictures.CapturePicture(picture(2));
        EXPECT_NE(other, first);
        EXPECT_EQ(pictures.CapturePicture(picture(2)), other);
        EXPECT_EQ(table.count(), 2);
        EXPECT_EQ(row(other).caption, QStringLiteral("image2.png"));
    }
}

TEST_F(PictureCaptureTest, ZippedStorageKeepsOnlyTheArchiveAndMeasuresTheTemporaryCopy)
{
    settings.write(SettingKeys::ZipFolder, true);
    const qint64 id = pictures.CapturePicture(picture(1));

    EXPECT_EQ(storedFiles(), QStringList{QStringLiteral("image1.png-File.zip")});
    // The temporary copy outlives the capture. The item's size comes from it, not from the smaller
    // or larger archive.
    const QString copy = folders.tempFolder + QStringLiteral("image1.png");
    EXPECT_EQ(TestEnvironment::readFile(copy), PictureCapture::encodePng(picture(1)));
    EXPECT_EQ(row(id).itemSize, FileSizeKB(copy));
    EXPECT_EQ(row(id).caption, QStringLiteral("image1.png"));
    const QString listing = archiveListing(folders.dataFolder + QStringLiteral("image1.png-File.zip"));
    // The blank before the name and the line end after it show that the entry is stored without a
    // folder path.
    EXPECT_TRUE(listing.contains(QStringLiteral(" image1.png\n"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("1 file"))) << listing.toStdString();

    // An archive replaced by another picture under the same name is read anew.
    pictures.CapturePicture(picture(2));
    // Puts picture 3 into the archive that held picture 1 while the item stays. The search must
    // then give 0 for picture 1 and the old id for picture 3, so nothing remembered from the
    // earlier archive may answer.
    RemoveItemFiles(folders.dataFolder, true, ctFirstOwnIcon, QStringLiteral("image1.png"));
    TestEnvironment::writeFile(copy, PictureCapture::encodePng(picture(3)));
    ZipStoredFile(folders.dataFolder, copy);
    EXPECT_EQ(pictures.FindDuplicatePicture(PictureCapture::encodePng(picture(1))), 0);
    EXPECT_EQ(pictures.FindDuplicatePicture(PictureCapture::encodePng(picture(3))), id);
}

TEST_F(PictureCaptureTest, AFreedNumberIsUsedAgainAndNeitherStoredFormIsWrittenOver)
{
    pictures.CapturePicture(picture(1));
    const qint64 second = pictures.CapturePicture(picture(2));
    // With both file and item of the first picture gone, the third gets image1.png rather than
    // image3.png.
    RemoveItemFiles(folders.dataFolder, false, ctFirstOwnIcon, QStringLiteral("image1.png"));
    table.remove(1);
    EXPECT_EQ(row(pictures.CapturePicture(picture(3))).caption, QStringLiteral("image1.png"));

    // Plain copies from before zipped storage was switched on keep their numbers.
    settings.write(SettingKeys::ZipFolder, true);
    // Plain image1.png and image2.png exist but no archive does. A number counts as free only if
    // neither form uses it, so the next is 3; checking archives alone would give 1.
    const qint64 zipped = pictures.CapturePicture(picture(4));
    EXPECT_EQ(row(zipped).caption, QStringLiteral("image3.png"));
    EXPECT_TRUE(inDataFolder(QStringLiteral("image2.png")));
    EXPECT_EQ(TestEnvironment::readFile(folders.dataFolder + QStringLiteral("image2.png")),
              PictureCapture::encodePng(picture(2)));
    EXPECT_NE(table.findById(second), nullptr);
}

TEST_F(PictureCaptureTest, StoredPicturesAreDeflatedAndAPictureStoredUndeflatedStaysTheTwin)
{
    // A screenshot-like picture: large plain areas, a few shapes.
    QImage screenshot = TestPictures::filled(QSize(300, 200), QColor(240, 240, 240));
    for (int y = 40; y < 80; ++y)
        for (int x = 20; x < 280; ++x)
            screenshot.setPixel(x, y, qRgb(30, 90, 200));
    const qint64 id = pictures.CapturePicture(screenshot);
    const QString stored = folders.dataFolder + row(id).caption;
    // At three bytes a pixel, 300 * 200 makes 180,000 bytes, so the 4 KB limit is a little over 2
    // percent of that.
    EXPECT_LT(QFileInfo(stored).size(), 4 * 1024) << "300 x 200 pixels take 180 KB undeflated";
    EXPECT_EQ(pictures.CapturePicture(screenshot), id);

    // A copy kept by an earlier version, undeflated, is found for the same picture.
    const QByteArray undeflated = PictureCapture::encodePngWith(picture(1), 6);
    // The two encodings must differ here, or the capture below could find its twin by comparing
    // the bytes of the files alone.
    ASSERT_GT(undeflated.size(), PictureCapture::encodePng(picture(1)).size());
    TestEnvironment::writeFile(folders.dataFolder + QStringLiteral("image7.png"), undeflated);
    ItemRecord earlier;
    earlier.caption = QStringLiteral("image7.png");
    earlier.theContent = earlier.caption;
    earlier.contentType = ctFirstOwnIcon;
    const qint64 earlierId = table.append(earlier);
    EXPECT_EQ(pictures.CapturePicture(picture(1)), earlierId);
    EXPECT_EQ(table.count(), 2);
}

TEST_F(PictureCaptureTest, AStoredPngFileItemWithTheSameBytesIsTheTwin)
{
    const QByteArray png = PictureCapture::encodePng(picture(1));
    // The upper-case extension has to be accepted as PNG. The item's content names a path
    // elsewhere, so the stored file is found through the caption.
    TestEnvironment::writeFile(folders.dataFolder + QStringLiteral("Holiday.PNG"), png);
    ItemRecord file;
    file.caption = QStringLiteral("Holiday.PNG");
    file.theContent = QStringLiteral("/home/someone/Holiday.PNG");
    file.contentType = ctFile;
    const qint64 id = table.append(file);

    EXPECT_EQ(pictures.CapturePicture(picture(1)), id);
    EXPECT_EQ(table.count(), 1);
    EXPECT_FALSE(inDataFolder(QStringLiteral("image1.png")));
}

TEST_F(PictureCaptureTest, ATwinWithoutAnItemDoesNotCount)
{
    const QByteArray png = PictureCapture::encodePng(picture(1));
    TestEnvironment::writeFile(folders.dataFolder + QStringLiteral("image1.png"), png);
    // Same length, other bytes: read and refused.
    QByteArray sameLength = png;
    // XOR with a value other than zero always changes the byte, and the length stays the same, so
    // a comparison of sizes cannot tell the files apart.
    sameLength[sameLength.size() - 20] = char(sameLength[sameLength.size() - 20] ^ 0x55);
    TestEnvironment::writeFile(folders.dataFolder + QStringLiteral("image2.png"), sameLength);
    // This file gets an item, so only its bytes can rule it out as the twin.
    ItemRecord lookalike;
    lookalike.caption = QStringLiteral("image2.png");
    lookalike.contentType = ctFile;
    table.append(lookalike);

    // Both lower names are taken, one by a file without an item, so the new picture becomes
    // image3.png. The second capture must search on past the matching image1.png to reach it.
    const qint64 id = pictures.CapturePicture(picture(1));
    EXPECT_EQ(row(id).caption, QStringLiteral("image3.png"));
    EXPECT_EQ(pictures.CapturePicture(picture(1)), id)
        << "the left-over twin comes first by name, the item's twin wins";
}

TEST_F(PictureCaptureTest, AnExcludedApplicationLeavesNoItemAndNoFile)
{
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "zipped" : "plain");
        settings.write(SettingKeys::ZipFolder, zip);
        // Matches the application name the fixture reports for captures. Nothing is cleared
        // between the rounds, as a refused capture must leave nothing behind.
        settings.write(SettingKeys::AppsNotToStore, {QStringLiteral("editor")});
        EXPECT_EQ(pictures.CapturePicture(picture(1)), 0);
        EXPECT_EQ(table.count(), 0);
        EXPECT_TRUE(storedFiles().isEmpty()) << storedFiles().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(PictureCaptureTest, AnUnreadableArchiveFailsTheCapture)
{
    settings.write(SettingKeys::ZipFolder, true);
    // The name is that of a zipped picture, so the search for a twin has to open it. The error
    // must reach the caller before an item is added.
    TestEnvironment::writeFile(folders.dataFolder + QStringLiteral("image1.png-File.zip"), "not an archive");
    EXPECT_THROW(pictures.CapturePicture(picture(1)), TuckloError);
    EXPECT_THROW(pictures.CapturePicture(QImage()), TuckloError);
    EXPECT_EQ(table.count(), 0);
}

} // namespace
