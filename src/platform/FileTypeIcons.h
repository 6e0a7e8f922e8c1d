#pragma once

#include <QImage>
#include <QString>

// The desktop's icons for files and file types.
class FileTypeIcons
{
public:
    virtual ~FileTypeIcons() = default;

    // The icon the desktop shows for this existing file; a null image when there is none.
    virtual QImage iconForFile(const QString &path, int size) = 0;
    // The icon of a file type, named by an extension such as ".pdf" (the file need not exist).
    virtual QImage iconForExtension(const QString &extension, int size) = 0;
};
