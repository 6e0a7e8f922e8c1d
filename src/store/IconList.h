#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// The item icon list: ordered 24x24 icons, one per content-type code. It starts with the
// seven built-in icons of content types 0..6 and only grows; an item of code 7 or above
// shows the icon of that index.
//
// Beside the icons it keeps the size of the views' value-to-icon map (the "mapped
// count"): how many icons the content-type columns have entries for, value i showing
// icon i. The views read it; ItemIcons extends it when the list outgrows it.
class IconList
{
public:
    static constexpr int IconSize = 24;

    // The seven built-in icons and an empty map.
    IconList();

    int count() const { return int(m_icons.size()); }
    // The icon of an index; a null image for an index outside the list.
    QImage icon(int index) const;
    const QList<QImage> &icons() const { return m_icons; }

    // Appends a copy of the icon and returns its index, or -1 when the list refuses it
    // (a null image or one that is not 24x24).
    int append(const QImage &icon);
    // Takes out an icon of index 7 or above; the later ones move down by one. False for an
    // index that is built in or outside the list.
    bool removeAt(int index);

    // Replaces every icon, as a load does; the map is left as it is. Throws TuckloError
    // and changes nothing when an icon is null or not 24x24, or there are fewer than the
    // seven built-ins.
    void replaceAll(const QList<QImage> &icons);

    int mappedCount() const { return m_mappedCount; }
    // Appends map entries until there is one per icon; true when any were appended.
    bool mapMissingIcons();
    void clearMap() { m_mappedCount = 0; }

private:
    QList<QImage> m_icons;
    int m_mappedCount = 0;
};

// "Icons.stm": the icons in order, each as PNG bytes. Layout (integers big-endian):
//   "TKIL"  magic, 4 bytes
//   quint16 format version (1)
//   quint16 icon size (24)
//   quint32 icon count (at least 7)
//   count times: quint32 length, then that many bytes of a 24x24 PNG
// and nothing after the last icon. Not scrambled.
namespace IconsFile {

QByteArray encode(const QList<QImage> &icons);
// Throws TuckloError naming what is wrong when the bytes are not a whole, valid list.
QList<QImage> decode(const QByteArray &bytes);

// Writes atomically (temporary file + rename); throws TuckloError on failure.
void write(const QString &path, const QList<QImage> &icons);
// Throws TuckloError when the file cannot be read or is damaged; the message names the file.
QList<QImage> read(const QString &path);

} // namespace IconsFile
