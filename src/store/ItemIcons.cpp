/*
 * Turns a file path into an entry of the icon list and keeps that list, its map and the icons file
 * in step. AddItemIcon picks a source for the icon (thumbnail, desktop icon or type icon), appends
 * it, then has mapAndSaveWhenOutgrown extend the map and write the file. After a change of the
 * path LoadItemIcons must run again, because the list in memory still holds the earlier icons.
 * Standard exceptions end inside AddItemIcon as a log line, while LoadItemIcons reports damage by
 * its result or by throwing.
 */
#include "ItemIcons.h"

#include "ItemRecord.h"
#include "common/DamagedFiles.h"
#include "common/Logging.h"
#include "common/TuckloError.h"
#include "platform/FileTypeIcons.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace {

// Equal to ctFile, so an exception thrown before an icon is appended leaves the item with the
// general file code.
constexpr int ResultBeforeAnyStep = 1;

// Compared exactly as written: "photo.PNG" gets the icon of its file type, not a thumbnail.
bool hasThumbnailExtension(const QString &extension)
{
    static const QStringList extensions = {QStringLiteral(".jpg"),  QStringLiteral(".bmp"), QStringLiteral(".gif"),
                                           QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".ico"),
                                           QStringLiteral(".wmf"),  QStringLiteral(".emf")};
    return extensions.contains(extension, Qt::CaseSensitive);
}

} // namespace

QImage pictureThumbnail(const QString &path)
{
    QImageReader reader(path);
    // The format is taken from the bytes, so a PNG named ".jpg" still decodes.
    reader.setDecideFormatFromContent(true);
    // Large pictures are decoded straight to the small size where the format allows it.
    reader.setScaledSize(QSize(IconList::IconSize, IconList::IconSize));
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};

    QImage thumbnail(IconList::IconSize, IconList::IconSize, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::transparent);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(thumbnail.rect(), picture);
    painter.end();
    return thumbnail;
}

ItemIcons::ItemIcons(QString iconsFilePath, FileTypeIcons &fileTypeIcons)
    : m_iconsFilePath(std::move(iconsFilePath)), m_fileTypeIcons(fileTypeIcons)
{
}

QString ItemIcons::extensionAsWritten(const QString &path)
{
    // Only the file name is searched: "a.b/readme" gives an empty text and "x.tar.gz" gives ".gz".
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

int ItemIcons::AddItemIcon(const QString &path)
{
    int result = ResultBeforeAnyStep;
    try {
        if (path.isEmpty())
            result = 0;
        else if (QFileInfo(path).isFile())
            result = iconOfExistingFile(path);
        else
            result = iconOfFileType(extensionAsWritten(path));

        // An empty path gets past this return only while nothing is mapped, which is why
        // removeIcons must clear the map before its call.
        if (result < 1 && m_list.mappedCount() > 0)
            return 1;
        mapAndSaveWhenOutgrown();
    } catch (const std::exception &error) {
        // The path is the item's own file: it stays out of the log.
        qCWarning(lcStore, "The icon of a new item could not be added: %s", error.what());
    }
    return result;
}

void ItemIcons::removeIcons(const QList<int> &indexes)
{
    // Highest index first: removing 9 before 7 leaves 7 in place, while the other order would
    // shift 9 to 8.
    QList<int> descending = indexes;
    std::sort(descending.begin(), descending.end(), std::greater<>());
    for (int index : std::as_const(descending))
        m_list.removeAt(index);
    m_list.clearMap();
    AddItemIcon(QString());
    FillPictureColumns();
}

int ItemIcons::iconOfExistingFile(const QString &path)
{
    const QString extension = extensionAsWritten(path);
    if (hasThumbnailExtension(extension)) {
        const int index = m_list.append(pictureThumbnail(path));
        return index >= 0 ? index : int(ctPicture);
    }
    // A negative index means that nothing was appended; the icon of the type is then tried, and
    // after that ctFile.
    const int index = m_list.append(m_fileTypeIcons.iconForFile(path, IconList::IconSize));
    return index >= 0 ? index : iconOfFileType(extension);
}

int ItemIcons::iconOfFileType(const QString &extension)
{
    const int index = m_list.append(m_fileTypeIcons.iconForExtension(extension, IconList::IconSize));
    return index >= 0 ? index : int(ctFile);
}

void ItemIcons::mapAndSaveWhenOutgrown()
{
    // The map is extended before the block is checked, so new icons are mapped in memory even when
    // the file must not be written.
    if (!m_list.mapMissingIcons())
        return;
    if (m_iconsFileBlocked)
        throw TuckloError(
            QStringLiteral("%1 could not be read or moved aside; it is not overwritten.").arg(m_iconsFilePath));
    IconsFile::write(m_iconsFilePath, m_list.icons());
}

std::optional<IconsFileDamage> ItemIcons::LoadItemIcons()
{
    std::optional<IconsFileDamage> damage;
    std::optional<IconList> loaded;
    if (QFileInfo::exists(m_iconsFilePath)) {
        try {
            loaded.emplace();
            loaded->replaceAll(IconsFile::read(m_iconsFilePath));
        } catch (const TuckloError &error) {
            loaded.reset();
            damage = moveDamagedFileAside(error.message());
        }
    }

    if (loaded) {
        // These icons were just read from the file, so mapping them needs no write.
        m_list = std::move(*loaded);
        m_list.mapMissingIcons();
    } else {
        // Without a file the list starts again from the built-in icons, also when another
        // data folder's icons were loaded before.
        m_list = IconList();
        (void)AddItemIcon(QString());
    }
    FillPictureColumns();
    return damage;
}

IconsFileDamage ItemIcons::moveDamagedFileAside(const QString &reason)
{
    try {
        // The leading :: picks the free function; without it this member would call itself without
        // end.
        const QString target = ::moveDamagedFileAside(m_iconsFilePath);
        m_iconsFileBlocked = false;
        return {reason, target};
    } catch (const TuckloError &error) {
        // The exception leaves LoadItemIcons before its own reset of the list, so the reset is
        // done here.
        m_list = IconList();
        m_iconsFileBlocked = true;
        throw TuckloError(reason + QLatin1Char('\n') + error.message());
    }
}

void ItemIcons::FillPictureColumns()
{
    if (m_fillPictureColumns)
        m_fillPictureColumns();
}
