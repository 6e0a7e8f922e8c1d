/*
 * Checks how paths become icons in a list that is kept in memory and written to an icons file. The
 * fixture joins a temporary folder, a fake source of file type icons and the list under test. A
 * test usually calls LoadItemIcons() first, which reads the file or writes the built-in icons, and
 * then AddItemIcon(), which returns an index. The seven built-in icons take indexes 0 to 6, so the
 * first added one is 7.
 */
#include "store/ItemIcons.h"
#include "common/TuckloError.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ItemIconsTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return folder.path() + QLatin1Char('/') + name; }
    QString iconsPath() const { return file(QStringLiteral("Icons.stm")); }

    // A 40x20 picture: red left half, blue right half.
    QString writePicture(const QString &name, const char *format = "PNG") const
    {
        // The two halves and the 2:1 shape let a test see from single corner pixels how the
        // picture was scaled.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x < 40; ++x)
                picture.setPixel(x, y, qRgb(0, 0, 255));
        EXPECT_TRUE(picture.save(file(name), format));
        return file(name);
    }

    QString writeText(const QString &name) const
    {
        TestEnvironment::writeFile(file(name), "some text\n");
        return file(name);
    }

    QList<QImage> iconsOnDisk() const { return IconsFile::read(iconsPath()); }

    // The icon list is declared last because it is built from the folder's path and the fake,
    // which also have to outlive it.
    QTemporaryDir folder;
    FakeFileTypeIcons fileTypes;
    ItemIcons icons{iconsPath(), fileTypes};
};

} // namespace

TEST_F(ItemIconsTest, FirstStartWritesExactlyTheSevenBuiltInIcons)
{
    int filled = 0;
    icons.setFillPictureColumns([&] { ++filled; });

    // An empty result means that no damage was found; a missing file counts as a first start, not
    // as damage.
    EXPECT_FALSE(icons.LoadItemIcons().has_value());

    EXPECT_EQ(iconsOnDisk(), IconList().icons());
    EXPECT_EQ(icons.iconList().count(), 7);
    EXPECT_EQ(icons.iconList().mappedCount(), 7);
    EXPECT_EQ(filled, 1);
    // Once the map has entries an empty path adds nothing and answers 1.
    EXPECT_EQ(icons.AddItemIcon(QString()), 1);
    EXPECT_EQ(icons.iconList().count(), 7);
}

// Indexes are only useful if they survive a restart: seven built-ins and three added icons must
// come back as the same ten, in the same places.
TEST_F(ItemIconsTest, AReloadGivesTheSameIconsInTheSameOrder)
{
    (void)icons.LoadItemIcons();
    icons.AddItemIcon(writePicture(QStringLiteral("a.png")));
    icons.AddItemIcon(writeText(QStringLiteral("b.txt")));
    icons.AddItemIcon(file(QStringLiteral("gone.pdf")));

    ItemIcons reloaded(iconsPath(), fileTypes);
    EXPECT_FALSE(reloaded.LoadItemIcons().has_value());
    EXPECT_EQ(reloaded.iconList().icons(), icons.iconList().icons());
    EXPECT_EQ(reloaded.iconList().count(), 10);
    EXPECT_EQ(reloaded.iconList().mappedCount(), 10);
}

TEST_F(ItemIconsTest, APictureBecomesAThumbnailStretchedOverTheWholeSquare)
{
    (void)icons.LoadItemIcons();
    const int index = icons.AddItemIcon(writePicture(QStringLiteral("photo.png")));

    ASSERT_EQ(index, 7);
    const QImage thumbnail = icons.iconList().icon(7);
    EXPECT_EQ(thumbnail.size(), QSize(24, 24));
    EXPECT_EQ(QColor(thumbnail.pixel(0, 0)), QColor(Qt::red));
    // Keeping the proportions would turn 40x20 into 24x12, which could not reach both the top and
    // the bottom row. Red in both left corners shows that the height was stretched as well.
    EXPECT_EQ(QColor(thumbnail.pixel(0, 23)), QColor(Qt::red)) << "stretched to the bottom edge";
    EXPECT_EQ(QColor(thumbnail.pixel(23, 23)), QColor(Qt::blue));
    EXPECT_EQ(iconsOnDisk().size(), 8);
    EXPECT_EQ(iconsOnDisk().at(7), thumbnail);
}

// How each kind of path is turned into an icon. "own" is the fake's icon of an existing
// file, "type" its icon of an extension.
TEST_F(ItemIconsTest, EachKindOfPathGetsItsIcon)
{
    // None means that nothing is appended and a built-in index is returned: 1 when no icon can be
    // found, 3 when a picture cannot be read.
    enum Source { Thumbnail, Own, Type, None };
    const QString png = writePicture(QStringLiteral("p.png"));
    const QString jpeg = writePicture(QStringLiteral("p.jpg"), "JPEG");
    const QString upperCase = writePicture(QStringLiteral("P.PNG"));
    const QString text = writeText(QStringLiteral("n.txt"));
    const QString noExtension = writeText(QStringLiteral("README"));
    const QString brokenPicture = writeText(QStringLiteral("broken.png"));
    QDir().mkpath(file(QStringLiteral("folder.d")));

    const struct
    {
        const char *name;
        QString path;
        bool filesHaveIcons;
        bool typesHaveIcons;
        int result;
        Source source;
        QString askedExtension;
    } cases[] = {
        {"png", png, true, true, 7, Thumbnail, {}},
        {"jpeg", jpeg, true, true, 7, Thumbnail, {}},
        {"picture extension in upper case is no thumbnail", upperCase, true, true, 7, Own, {}},
        {"other file", text, true, true, 7, Own, {}},
        {"file without own icon", text, false, true, 7, Type, QStringLiteral(".txt")},
        {"file without any icon", text, false, false, 1, None, QStringLiteral(".txt")},
        {"file without extension", noExtension, false, true, 7, Type, QString()},
        {"unreadable picture", brokenPicture, true, true, 3, None, {}},
        {"missing file", file(QStringLiteral("gone.PDF")), true, true, 7, Type, QStringLiteral(".PDF")},
        {"missing file, unknown type", file(QStringLiteral("gone.pdf")), true, false, 1, None, QStringLiteral(".pdf")},
        {"a folder is no file", file(QStringLiteral("folder.d")), true, true, 7, Type, QStringLiteral(".d")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the next case would load the eight icons of the one before, and its new
        // icon would get index 8 instead of 7.
        QFile::remove(iconsPath());
        FakeFileTypeIcons types;
        types.filesHaveIcons = c.filesHaveIcons;
        types.typesHaveIcons = c.typesHaveIcons;
        ItemIcons subject(iconsPath(), types);
        (void)subject.LoadItemIcons();

        EXPECT_EQ(subject.AddItemIcon(c.path), c.result);
        // The list, its map and the file have to agree on the count: seven built-ins, plus one if
        // the path gave an icon.
        const int expectedCount = c.source == None ? 7 : 8;
        EXPECT_EQ(subject.iconList().count(), expectedCount);
        EXPECT_EQ(subject.iconList().mappedCount(), expectedCount);
        EXPECT_EQ(IconsFile::read(iconsPath()).size(), expectedCount);
        if (c.source == Own) {
            EXPECT_EQ(subject.iconList().icon(7), FakeFileTypeIcons::square(QColor(0x20, 0x80, 0x20), 24));
        }
        if (c.source == Type) {
            const QColor typeColour = FakeFileTypeIcons::colourOf(c.askedExtension);
            EXPECT_EQ(subject.iconList().icon(7), FakeFileTypeIcons::square(typeColour, 24));
        }
        // A null extension has two meanings in the table. With source Type, as for README, the
        // fake was asked once with an empty extension; with any other source it was not asked at
        // all.
        const QStringList asked =
            c.askedExtension.isNull() && c.source != Type ? QStringList() : QStringList{c.askedExtension};
        EXPECT_EQ(types.extensionQuestions, asked);
    }
}

// Equal paths are not recognised: the same file gets 7 and then 8, and the file on disk grows to
// nine icons.
TEST_F(ItemIconsTest, EveryCallWithAPathAppendsANewIcon)
{
    (void)icons.LoadItemIcons();
    const QString text = writeText(QStringLiteral("same.txt"));
    EXPECT_EQ(icons.AddItemIcon(text), 7);
    EXPECT_EQ(icons.AddItemIcon(text), 8);
    EXPECT_EQ(iconsOnDisk().size(), 9);
}

TEST_F(ItemIconsTest, AFailedWriteStillReturnsTheIconAndTheNextWriteCatchesUp)
{
    (void)icons.LoadItemIcons();
    const QString text = writeText(QStringLiteral("n.txt"));
    // Changing the path does not touch the icons in memory, so the list goes on growing while its
    // file cannot be written.
    icons.setIconsFilePath(file(QStringLiteral("no-such-folder/Icons.stm")));
    EXPECT_EQ(icons.AddItemIcon(text), 7);

    icons.setIconsFilePath(iconsPath());
    // Each write stores the whole list. The icon with index 7, which missed its own write,
    // therefore reaches the disk together with number 8.
    EXPECT_EQ(icons.AddItemIcon(text), 8);
    EXPECT_EQ(iconsOnDisk(), icons.iconList().icons());
}

TEST_F(ItemIconsTest, AFailedWriteIsLoggedAsTheStoresWarningWithoutTheItemsFile)
{
    (void)icons.LoadItemIcons();
    const QString privateFile = writeText(QStringLiteral("salary-review.txt"));
    icons.setIconsFilePath(file(QStringLiteral("no-such-folder/Icons.stm")));

    // Capturing starts after the set-up, so the one message counted below comes from the failed
    // write.
    LogCapture log;
    icons.AddItemIcon(privateFile);

    ASSERT_EQ(log.messages().size(), 1);
    const LogCapture::Message &message = log.messages().first();
    EXPECT_EQ(message.type, QtWarningMsg);
    EXPECT_EQ(message.category, QStringLiteral("tucklo.store"));
    EXPECT_FALSE(message.text.contains(QStringLiteral("salary-review"))) << qPrintable(message.text);
}

TEST_F(ItemIconsTest, ADamagedIconsFileIsMovedAsideAndTheListStartsAgain)
{
    // The length of 15 is given because the header contains zero bytes, at the first of which a
    // plain C string would end. Four bytes of magic, four of version and icon size and seven of
    // garbage make 15.
    const QByteArray damaged("TKIL\x00\x01\x00\x18"
                             "garbage",
                             15);
    TestEnvironment::writeFile(iconsPath(), damaged);

    const auto damage = icons.LoadItemIcons();

    ASSERT_TRUE(damage.has_value());
    EXPECT_TRUE(damage->reason.contains(QLatin1String("damaged"))) << qPrintable(damage->reason);
    EXPECT_TRUE(damage->movedAsideTo.startsWith(iconsPath() + QStringLiteral(".damaged-")));
    // The damaged bytes are kept unchanged under the new name, and a fresh file with the built-in
    // icons takes the old place.
    EXPECT_EQ(TestEnvironment::readFile(damage->movedAsideTo), damaged);
    EXPECT_EQ(iconsOnDisk(), IconList().icons());
    EXPECT_EQ(icons.iconList().mappedCount(), 7);
}

TEST_F(ItemIconsTest, AnotherDataFolderWithoutIconsStartsFromTheBuiltIns)
{
    (void)icons.LoadItemIcons();
    icons.AddItemIcon(writeText(QStringLiteral("n.txt")));

    QDir().mkpath(file(QStringLiteral("other")));
    const QString otherIcons = file(QStringLiteral("other/Icons.stm"));
    // The new path alone does not exchange the icons; the load after it drops those of the first
    // folder. Its file keeps eight: seven built-ins and the one for n.txt.
    icons.setIconsFilePath(otherIcons);
    (void)icons.LoadItemIcons();

    EXPECT_EQ(icons.iconList().icons(), IconList().icons());
    EXPECT_EQ(icons.iconList().mappedCount(), 7);
    EXPECT_EQ(IconsFile::read(otherIcons), IconList().icons());
    EXPECT_EQ(iconsOnDisk().size(), 8) << "the first folder's file is left alone";
}

// The extension runs from the last dot of the file name, in its original case. A dot in a folder
// name does not count, a name that starts with its only dot is all extension, and a closing dot
// gives just ".".
TEST(ItemIconsExtension, IsTakenFromTheFileNameAsWritten)
{
    const struct
    {
        const char *path;
        const char *extension;
    } cases[] = {
        {"/a/b/photo.JPG", ".JPG"}, {"/a/b.d/README", ""}, {"/a/archive.tar.gz", ".gz"},
        {"/a/.hidden", ".hidden"},  {"name.", "."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ItemIcons::extensionAsWritten(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension)) << c.path;
}
