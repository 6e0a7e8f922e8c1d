/*
 * Picks out the picture files of one folder by their extension alone; no file is opened, so a
 * listed file may still turn out to be unreadable.
 */
#include "ImageSliderListing.h"

#include <QDir>
#include <QDirIterator>

#include <array>

bool IsSliderPicture(const QString &fileName)
{
    static const std::array<QLatin1String, 8> extensions = {
        QLatin1String(".jpg"),  QLatin1String(".bmp"), QLatin1String(".gif"), QLatin1String(".jpeg"),
        QLatin1String(".png"),  QLatin1String(".ico"), QLatin1String(".wmf"), QLatin1String(".emf"),
    };
    // The last dot counts: "a.tar.png" gives ".png", and a file named just ".png" passes as well.
    // "photo." leaves only ".", which matches nothing.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView extension = QStringView(fileName).mid(dot);
    return std::any_of(extensions.begin(), extensions.end(),
                       [extension](QLatin1String known) { return extension == known; });
}

QStringList ListSliderPictures(const QString &folder)
{
    QStringList pictures;
    // Hidden files count as files; the iterator keeps the file system's own order.
    QDirIterator entries(folder, QDir::Files | QDir::Hidden);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // fileName() refers to the entry that next() has just returned, so next() has to be called
        // first.
        if (IsSliderPicture(entries.fileName()))
            pictures.append(path);
    }
    return pictures;
}
