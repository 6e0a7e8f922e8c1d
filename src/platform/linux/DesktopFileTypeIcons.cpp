#include "DesktopFileTypeIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

namespace {

// Without a desktop session (offscreen, a bare X server) Qt knows neither the theme nor
// where themes live; both are filled in from the XDG folders.
void ensureThemeChosen()
{
    QStringList searchPaths = QIcon::themeSearchPaths();
    QStringList folders = {QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString &dataFolder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(dataFolder + QStringLiteral("/icons"));
    bool added = false;
    for (const QString &folder : std::as_const(folders)) {
        if (!searchPaths.contains(folder) && QFileInfo(folder).isDir()) {
            searchPaths.append(folder);
            added = true;
        }
    }
    if (added)
        QIcon::setThemeSearchPaths(searchPaths);

    // hicolor holds application icons only; the file-type icons live in a full theme.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

QIcon themeIcon(const QMimeType &type)
{
    const QStringList names = {type.iconName(), type.genericIconName(), QStringLiteral("application-x-generic"),
                               QStringLiteral("application-octet-stream"), QStringLiteral("text-x-generic")};
    for (const QString &name : names) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return {};
}

// Renders into a transparent square of exactly size x size, centred when the theme only
// has a smaller picture.
QImage rendered(const QIcon &icon, int size)
{
    const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
    if (pixmap.isNull())
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize drawn = pixmap.size().scaled(size, size, Qt::KeepAspectRatio).boundedTo(pixmap.size());
    const QRect target((size - drawn.width()) / 2, (size - drawn.height()) / 2, drawn.width(), drawn.height());
    painter.drawPixmap(target, pixmap);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

DesktopFileTypeIcons::DesktopFileTypeIcons()
{
    ensureThemeChosen();
}

QImage DesktopFileTypeIcons::iconForFile(const QString &path, int size)
{
    if (!QFileInfo(path).isFile())
        return {};
    return iconForMimeType(m_mimeTypes.mimeTypeForFile(path), size);
}

QImage DesktopFileTypeIcons::iconForExtension(const QString &extension, int size)
{
    // The type of a file named "x" followed by the extension; the file need not exist.
    return iconForMimeType(m_mimeTypes.mimeTypeForFile(QStringLiteral("x") + extension, QMimeDatabase::MatchExtension),
                           size);
}

QImage DesktopFileTypeIcons::iconForMimeType(const QMimeType &type, int size) const
{
    const QIcon icon = themeIcon(type);
    return icon.isNull() ? QImage() : rendered(icon, size);
}
