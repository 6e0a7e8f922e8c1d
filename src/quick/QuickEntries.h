#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

class IconList;

// What the hot-key menu and the side bar show of an item.
namespace QuickEntries {

// The first 50 characters of a caption: the text of an entry (the whole caption is its tool tip).
QString entryText(const QString &caption);

} // namespace QuickEntries

// The icons of content types, made once per list refill: a history has few types but many
// entries of each.
class ContentTypeIcons
{
public:
    explicit ContentTypeIcons(const IconList &icons) : m_icons(icons) {}

    QIcon icon(int contentType);

private:
    const IconList &m_icons;
    QHash<int, QIcon> m_made;
};
