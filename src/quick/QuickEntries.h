#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class IconList;

// What the hot-key menu and the side bar show of an item.
namespace QuickEntries {

// The first 50 characters of a caption: the text of an entry (the whole caption is its tool tip).
QString entryText(const QString &caption);

} // namespace QuickEntries

// QIcons of the item icon list, each made once and made again only when its picture was
// replaced, so that refilling a list converts no pictures.
class ItemIconCache
{
public:
    explicit ItemIconCache(const IconList &icons) : m_icons(icons) {}

    // The icon of a content type; an empty icon for a code outside the list.
    QIcon icon(int contentType);

private:
    struct Made
    {
        qint64 pictureKey = 0;
        QIcon icon;
    };
    const IconList &m_icons;
    QList<Made> m_made;
};
