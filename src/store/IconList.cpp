/*
 * Holds the icon list in memory and translates such lists to and from the bytes of the icon file.
 * Icons handed to append or replaceAll must pass the size check and are converted to one pixel
 * format before they are stored. For the file, encode writes a header and then length-prefixed
 * PNGs; decode walks the same layout and throws at the first thing that does not fit. Loading
 * therefore takes two steps: read gives a plain list, and replaceAll puts it into an IconList.
 */
#include "IconList.h"

#include "BuiltInIcons.h"
#include "common/AtomicFile.h"
#include "common/TuckloError.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImageReader>

namespace {

bool isListIcon(const QImage &icon)
{
    return !icon.isNull() && icon.width() == IconList::IconSize && icon.height() == IconList::IconSize;
}

// One pixel format for every icon, so that an icon read back from the file equals the one
// that was written.
QImage normalised(const QImage &icon)
{
    return icon.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

IconList::IconList()
{
    // Appending in type order makes each built-in icon's index equal its type code; removeAt
    // refuses these indexes, so the codes stay valid.
    for (int type = 0; type < BuiltInIcons::Count; ++type)
        m_icons.append(BuiltInIcons::icon(type));
}

QImage IconList::icon(int index) const
{
    if (index < 0 || index >= m_icons.size())
        return {};
    return m_icons.at(index);
}

int IconList::append(const QImage &icon)
{
    if (!isListIcon(icon))
        return -1;
    m_icons.append(normalised(icon));
    return int(m_icons.size()) - 1;
}

void IconList::replaceAll(const QList<QImage> &icons)
{
    if (icons.size() < BuiltInIcons::Count)
        throw TuckloError(QStringLiteral("The icon list holds %1 icons; the %2 built-in icons are missing.")
                              .arg(icons.size())
                              .arg(BuiltInIcons::Count));
    // The new list is built aside and moved in at the end, so a bad icon halfway leaves m_icons
    // untouched. Until then taken.size() is also the index of the icon being checked, which the
    // error message uses.
    QList<QImage> taken;
    taken.reserve(icons.size());
    for (const QImage &icon : icons) {
        if (!isListIcon(icon))
            throw TuckloError(
                QStringLiteral("Icon %1 of the icon list is not a %2x%2 picture.").arg(taken.size()).arg(IconSize));
        taken.append(normalised(icon));
    }
    m_icons = std::move(taken);
}

bool IconList::mapMissingIcons()
{
    // With 9 icons and 7 mapped, the count becomes 9 and the result is true; a second call returns
    // false. The count may also exceed the list after replaceAll brought in a shorter one, hence
    // >= and not ==.
    if (m_mappedCount >= m_icons.size())
        return false;
    m_mappedCount = int(m_icons.size());
    return true;
}

namespace IconsFile {

namespace {

constexpr char Magic[4] = {'T', 'K', 'I', 'L'};
constexpr quint16 FormatVersion = 1;
// Magic, version, icon size and count make 12 bytes, so the first length field starts at offset
// 12. This must stay in step with what encode writes.
constexpr int HeaderSize = 4 + 2 + 2 + 4;
constexpr int LengthSize = 4;

QByteArray pngBytes(const QImage &icon)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!icon.save(&buffer, "PNG"))
        throw TuckloError(QStringLiteral("An icon cannot be encoded as PNG."));
    return bytes;
}

[[noreturn]] void damaged(const QString &what)
{
    throw TuckloError(QStringLiteral("the icon list is damaged (%1)").arg(what));
}

// The size is checked from the PNG header before anything is decoded, so a damaged
// header cannot make the reader allocate a huge picture.
QImage decodeIcon(const QByteArray &png, quint32 index)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    const QSize size = reader.size();
    // An invalid size means the header did not tell it; that case goes on to read(), and the
    // decoded picture is checked again below.
    if (size.isValid() && size != QSize(IconList::IconSize, IconList::IconSize))
        damaged(QStringLiteral("icon %1 is %2x%3").arg(index).arg(size.width()).arg(size.height()));
    const QImage icon = reader.read();
    if (icon.isNull() || icon.size() != QSize(IconList::IconSize, IconList::IconSize))
        damaged(QStringLiteral("icon %1 is not a readable picture").arg(index));
    return icon;
}

} // namespace

QByteArray encode(const QList<QImage> &icons)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.writeRawData(Magic, sizeof Magic);
    out << FormatVersion << quint16(IconList::IconSize) << quint32(icons.size());
    for (const QImage &icon : icons) {
        const QByteArray png = pngBytes(icon);
        // writeRawData adds no length of its own, so the length goes out first as the field decode
        // expects.
        out << quint32(png.size());
        out.writeRawData(png.constData(), int(png.size()));
    }
    return bytes;
}

QList<QImage> decode(const QByteArray &bytes)
{
    if (bytes.size() < HeaderSize)
        damaged(QStringLiteral("too short for its header"));
    if (!bytes.startsWith(QByteArray::fromRawData(Magic, sizeof Magic)))
        damaged(QStringLiteral("not an icon list"));

    QDataStream in(bytes);
    in.setByteOrder(QDataStream::BigEndian);
    in.skipRawData(sizeof Magic);
    quint16 version = 0, iconSize = 0;
    quint32 count = 0;
    in >> version >> iconSize >> count;
    if (version != FormatVersion)
        damaged(QStringLiteral("unknown format version %1").arg(version));
    if (iconSize != IconList::IconSize)
        damaged(QStringLiteral("icon size %1").arg(iconSize));
    if (count < quint32(BuiltInIcons::Count))
        damaged(QStringLiteral("only %1 icons").arg(count));

    // Tracks the position of the stream by hand, so both must advance by the same amounts. Seven
    // icons need at least 28 bytes of length fields, so a file under 40 bytes is refused before
    // reserve is called with its count.
    qint64 offset = HeaderSize;
    // Each icon takes at least its length field; a count beyond that is a lie.
    if (qint64(count) * LengthSize > bytes.size() - offset)
        damaged(QStringLiteral("%1 icons announced, the file is too short").arg(count));

    QList<QImage> icons;
    icons.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        if (bytes.size() - offset < LengthSize)
            damaged(QStringLiteral("icon %1 is cut off").arg(i));
        quint32 length = 0;
        in >> length;
        offset += LengthSize;
        // Comparing with the bytes that remain, in 64 bits, avoids adding an unchecked length to
        // the offset, and guarantees that mid() below returns the full length.
        if (length == 0 || qint64(length) > bytes.size() - offset)
            damaged(QStringLiteral("icon %1 is cut off").arg(i));
        const QImage icon = decodeIcon(bytes.mid(offset, length), i);
        icons.append(normalised(icon));
        // The PNG was taken from the byte array and not from the stream, which must still be moved
        // to the next length field.
        in.skipRawData(int(length));
        offset += length;
    }
    if (offset != bytes.size())
        damaged(QStringLiteral("%1 bytes after the last icon").arg(bytes.size() - offset));
    return icons;
}

void write(const QString &path, const QList<QImage> &icons)
{
    writeFileAtomically(path, encode(icons));
}

QList<QImage> read(const QString &path)
{
    // Reading stays outside the try, so only decode's messages, which do not know the file, get
    // the path put in front.
    const QByteArray bytes = readWholeFile(path);
    try {
        return decode(bytes);
    } catch (const TuckloError &error) {
        throw TuckloError(QStringLiteral("%1: %2").arg(path, error.message()));
    }
}

} // namespace IconsFile

bool IconList::removeAt(int index)
{
    if (index < BuiltInIcons::Count || index >= count())
        return false;
    m_icons.removeAt(index);
    // Keeps the map no longer than the list: with 9 icons all mapped, a removal leaves 8 and 8,
    // while a count of 7 stays 7. Type codes held by items are not touched here, though the icons
    // after index now answer to a code one lower.
    m_mappedCount = std::min(m_mappedCount, count());
    return true;
}
