/*
 * Checks the list of 24x24 icons and the format in which it is stored. A list starts with seven
 * built-in icons and takes further ones only if their size fits; a separate map counts the icons
 * made known to it. The file tests encode a list and decode it again, or damage the bytes first
 * and expect an error that names the reason.
 */
#include "store/BuiltInIcons.h"
#include "store/IconList.h"
#include "common/TuckloError.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace {

QImage solid(QColor colour, int size = IconList::IconSize)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

int visiblePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

} // namespace

TEST(IconList, StartsWithSevenDistinctVisibleBuiltInIcons)
{
    const IconList list;
    ASSERT_EQ(list.count(), 7);
    // A new list has its icons but no map yet; the two counts only meet after mapMissingIcons().
    EXPECT_EQ(list.mappedCount(), 0);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const QImage icon = list.icon(i);
        EXPECT_EQ(icon.size(), QSize(24, 24));
        // 24 * 24 / 5 is 115 in whole numbers, so at least 116 of the 576 pixels have to be
        // visible.
        EXPECT_GT(visiblePixels(icon), 24 * 24 / 5) << "too faint to read at 24x24";
        EXPECT_LT(visiblePixels(icon), 24 * 24) << "a built-in icon keeps a transparent margin";
        for (int j = 0; j < i; ++j)
            EXPECT_NE(icon, list.icon(j)) << "same picture as icon " << j;
    }
    EXPECT_TRUE(BuiltInIcons::icon(7).isNull());
    EXPECT_TRUE(list.icon(7).isNull());
}

TEST(IconList, AppendRefusesWhatIsNotA24PixelSquareAndMapsOnlyMissingIcons)
{
    IconList list;
    // A refused image returns -1 and takes no index: after two refusals the first fitting icon
    // still gets 7.
    EXPECT_EQ(list.append(QImage()), -1);
    EXPECT_EQ(list.append(solid(Qt::red, 16)), -1);
    EXPECT_EQ(list.append(solid(Qt::red)), 7);
    EXPECT_EQ(list.count(), 8);

    // The answer tells whether anything was added: the first call maps all eight icons, the second
    // finds none missing.
    EXPECT_TRUE(list.mapMissingIcons());
    EXPECT_EQ(list.mappedCount(), 8);
    EXPECT_FALSE(list.mapMissingIcons());
    list.clearMap();
    EXPECT_EQ(list.mappedCount(), 0);
}

TEST(IconList, ReplaceAllKeepsTheOldIconsWhenTheNewOnesAreUnfit)
{
    IconList list;
    QList<QImage> sixIcons(6, solid(Qt::blue));
    EXPECT_THROW(list.replaceAll(sixIcons), TuckloError);
    // Seven icons fit and only the last is 23 pixels wide, so the sizes have to be checked before
    // the first icon is exchanged. Otherwise the list would be left half replaced.
    QList<QImage> oneTooSmall(8, solid(Qt::blue));
    oneTooSmall[7] = solid(Qt::blue, 23);
    EXPECT_THROW(list.replaceAll(oneTooSmall), TuckloError);
    EXPECT_EQ(list.icons(), IconList().icons());
}

TEST(IconsFile, EncodedIconsDecodeToTheSamePixels)
{
    IconList list;
    QImage translucent(24, 24, QImage::Format_ARGB32_Premultiplied);
    // An alpha of 77 shows that transparency survives the PNG. The comparison is with the icon as
    // the list holds it, not with the image passed in.
    translucent.fill(QColor(10, 200, 30, 77));
    list.append(translucent);

    const QList<QImage> decoded = IconsFile::decode(IconsFile::encode(list.icons()));
    ASSERT_EQ(decoded.size(), 8);
    EXPECT_EQ(decoded, list.icons());
}

// Each case damages a valid two-icon-beyond-the-built-ins file in one way.
TEST(IconsFile, DamagedBytesAreRefusedWithAReason)
{
    QList<QImage> icons = IconList().icons();
    icons << solid(Qt::red) << solid(Qt::green);
    const QByteArray good = IconsFile::encode(icons);
    const auto withCount = [&](quint32 count) {
        QByteArray bytes = good;
        // The count is a big-endian number of four bytes at offset 8, behind the magic at 0, the
        // version at 4 and the icon size at 6.
        qToBigEndian(count, bytes.data() + 8);
        return bytes;
    };
    const auto replacedAt = [&](int offset, QByteArray what) {
        QByteArray bytes = good;
        // Overwrites as many bytes as it is given, so the length and all later offsets stay as
        // they were.
        bytes.replace(offset, what.size(), what);
        return bytes;
    };
    // The header takes 12 bytes and each icon has a length of 4 bytes in front, so the first PNG
    // starts at offset 16.
    const int firstPng = 12 + 4;

    // The valid file holds nine icons. A count of 10 therefore makes the reader look for a length
    // where the file ends, while 0x10000000 has to be refused from the file's size, before any
    // icon is read. Two-byte values are given with their length because they begin with a zero
    // byte.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"empty", QByteArray(), "too short"},
        {"other magic", replacedAt(0, "PK\x03\x04"), "not an icon list"},
        {"newer version", replacedAt(4, QByteArray("\x00\x02", 2)), "version"},
        {"other icon size", replacedAt(6, QByteArray("\x00\x20", 2)), "icon size"},
        {"fewer than the built-ins", withCount(6), "only 6 icons"},
        {"count beyond the file", withCount(0x10000000), "too short"},
        {"cut inside an icon", good.left(good.size() - 5), "cut off"},
        {"cut before a length", withCount(10), "cut off"},
        {"bytes after the last icon", good + "x", "after the last icon"},
        {"an icon that is no PNG", replacedAt(firstPng, "JUNKJUNK"), "icon 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            IconsFile::decode(c.bytes);
            // Reached only if decode() did not throw, which would mean that damaged bytes were
            // taken for a list.
            ADD_FAILURE() << "accepted";
        } catch (const TuckloError &error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(c.reason))) << error.what();
        }
    }
}

TEST(IconsFile, AnIconOfAnotherSizeIsRefused)
{
    QList<QImage> icons = IconList().icons();
    icons << solid(Qt::red, 32); // encode does not check; the reader must
    EXPECT_THROW(IconsFile::decode(IconsFile::encode(icons)), TuckloError);
}
