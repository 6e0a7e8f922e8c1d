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

QIcon ContentTypeIcons::icon(int contentType)
{
    const auto made = m_made.constFind(contentType);
    if (made != m_made.constEnd())
        return *made;
    const QImage image = m_icons.icon(contentType);
    const QIcon icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    m_made.insert(contentType, icon);
    return icon;
}
