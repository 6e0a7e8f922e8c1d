#pragma once

#include "platform/FileTypeIcons.h"

#include <QMimeDatabase>

// File and file-type icons from the desktop's icon theme: the MIME type of the file (by
// its content and name) or of the extension names an icon of the theme, with the
// type's generic icon and then a plain document icon as fall-backs.
class DesktopFileTypeIcons final : public FileTypeIcons
{
public:
    // Without a theme chosen by the desktop (no session, offscreen tests) the list uses
    // "Adwaita", then "hicolor".
    DesktopFileTypeIcons();

    QImage iconForFile(const QString &path, int size) override;
    QImage iconForExtension(const QString &extension, int size) override;

    // The icon of a MIME type rendered to size x size; a null image when the theme has
    // no icon for it nor for the fall-backs.
    QImage iconForMimeType(const QMimeType &type, int size) const;

private:
    QMimeDatabase m_mimeTypes;
};
