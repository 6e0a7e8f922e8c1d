/*
 * Sorts files into kinds for the preview. The extension checks share one lookup that sees only the
 * path and so also answer for files that do not exist, while the text check opens the file.
 */
#include "PreviewFileKinds.h"

#include <QFile>
#include <QFileInfo>

#include <initializer_list>

namespace {

bool hasExtension(const QString &path, std::initializer_list<const char *> extensions)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        return false;
    for (const char *extension : extensions) {
        if (suffix == QLatin1String(extension))
            return true;
    }
    return false;
}

} // namespace

bool IsPictureFile(const QString &path)
{
    return hasExtension(path, {"jpg", "bmp", "gif", "jpeg", "png", "ico", "wmf", "emf"});
}

bool IsMediaFile(const QString &path)
{
    return hasExtension(path, {"avi", "wmv", "wm", "mp3", "asx", "mpg", "mpeg", "swf", "mp4", "wav", "flv"});
}

bool IsOfficeDocument(const QString &path)
{
    return hasExtension(path, {"doc", "docx", "xls", "xlsx", "ppt", "pptx"});
}

bool IsOpenXmlDocument(const QString &path)
{
    return hasExtension(path, {"docx", "xlsx", "pptx"});
}

bool IsWebFile(const QString &path)
{
    return hasExtension(path, {"xml", "htm", "html"});
}

bool LooksLikeTextFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(1000);
    for (const char byte : head) {
        // The comparison is unsigned because a signed char would make UTF-8 bytes from 0x80 up
        // negative, and so below 9. Tab is 9 and passes.
        if (static_cast<unsigned char>(byte) < 9)
            return false;
    }
    return true;
}
