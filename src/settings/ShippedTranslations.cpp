/*
 * Lists the translation files found in two folders and copies a shipped one into the settings
 * folder when it is needed. A language is known only by its file's base name, so listing strips
 * the extension and installing puts it back. Both folder arguments are joined to names as plain
 * text and must therefore end with "/", as folder() does.
 */
#include "ShippedTranslations.h"

#include "BuildConfig.h"
#include "common/AtomicFile.h"
#include "common/Translate.h"
#include "common/TuckloError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString Extension = QStringLiteral(".clf");

QStringList languagesIn(const QString &folder)
{
    // QDir takes an empty path for the current directory, whose files would then be listed.
    if (folder.isEmpty())
        return {};
    QStringList names = QDir(folder).entryList({QStringLiteral("*.clf")}, QDir::Files);
    // Cuts by length, so "German.clf" becomes "German".
    for (QString &name : names)
        name.chop(Extension.size());
    return names;
}

} // namespace

QString ShippedTranslations::folder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                           + QLatin1String(BuildConfig::ShippedTranslationsFolder))
        + QLatin1Char('/');
}

QStringList ShippedTranslations::languages(const QString &settingsFolder, const QString &shippedFolder)
{
    QStringList names = languagesIn(settingsFolder);
    // On a clash the settings folder's spelling stays in the list.
    for (const QString &shipped : languagesIn(shippedFolder)) {
        if (!names.contains(shipped, Qt::CaseInsensitive))
            names << shipped;
    }
    return names;
}

bool ShippedTranslations::install(const QString &language, const QString &settingsFolder, const QString &shippedFolder)
{
    const QString target = settingsFolder + language + Extension;
    if (QFileInfo(target).isFile())
        return true;
    // With an empty folder the path below would be relative to the working directory.
    if (shippedFolder.isEmpty() || language.contains(u'/') || language.contains(QStringLiteral("..")))
        return false;
    QFile shipped(shippedFolder + language + Extension);
    if (!shipped.exists())
        return false;
    if (!shipped.open(QIODevice::ReadOnly))
        throw TuckloError(
            TranslateText(QStringLiteral("Cannot read %1: %2")).arg(shipped.fileName(), shipped.errorString()));
    writeFileAtomically(target, shipped.readAll(), FileAccess::AsUsual);
    return true;
}
