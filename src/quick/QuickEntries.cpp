/*
 * Shortens captions for menu entries and keeps the icons made from item pictures, indexed by
 * content type and checked against the picture's cache key on each request.
 */
#include "QuickEntries.h"

#include "store/IconList.h"

#include <QPixmap>

namespace {
constexpr int EntryTextLength = 50;
} // namespace

QString QuickEntries::entryText(const QString &caption)
{
    return caption.left(EntryTextLength);
}

QIcon ItemIconCache::icon(int contentType)
{
    const QImage picture = m_icons.icon(contentType);
    if (picture.isNull())
        return {};
    // Only a code that has a picture gets here, so an unknown code never grows the list. The slots
    // added in between stay empty until asked for.
    if (contentType >= m_made.size())
        m_made.resize(contentType + 1);
    Made &made = m_made[contentType];
    if (made.icon.isNull() || made.pictureKey != picture.cacheKey())
        made = Made{picture.cacheKey(), QIcon(QPixmap::fromImage(picture))};
    return made.icon;
}
