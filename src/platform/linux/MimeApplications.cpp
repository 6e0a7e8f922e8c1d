/*
 * Finds the .desktop file that should open a MIME type by walking list files in order of
 * precedence. defaultApplication() first tries the configured defaults and then gathers candidates
 * from added associations, caches and the .desktop files themselves. Ids from all these sources
 * pass through findApplication(), which turns an id into the path of an installed, unhidden entry
 * or an empty string. Nothing is cached here: each question reads the environment and the files
 * again.
 */
#include "MimeApplications.h"

#include "DesktopEntry.h"

#include "common/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

namespace {

// Splits a colon-separated folder list, keeping its order because earlier folders take precedence.
// An empty variable counts as unset, and relative folders are dropped, as the XDG rules ask.
QStringList foldersFromEnvironment(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    QStringList folders;
    for (const QString &folder : (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders << QDir::cleanPath(folder);
    }
    return folders;
}

// Lower case because the desktop-specific list files are named that way: "ubuntu:GNOME" leads to
// ubuntu-mimeapps.list and then gnome-mimeapps.list.
QStringList currentDesktops()
{
    QStringList desktops;
    for (const QString &desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << desktop.toLower();
    return desktops;
}

// The desktop ids a group of a list file names for one of the types, in order.
QStringList idsInGroup(const QString &listPath, const QString &group, const QStringList &types)
{
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // The whole header must match, so any other group ends the one being read; a group
            // that appears twice is read both times.
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Passes over lines outside the group, without a key, or for other types.
        if (!inGroup || equals <= 0 || !types.contains(line.left(equals).trimmed()))
            continue;
        // "text/plain=a.desktop;b.desktop;" adds a.desktop and b.desktop; the empty piece after
        // the last semicolon is skipped. Ids follow the order of the lines in the file, not that
        // of `types`.
        ids << line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return ids;
}

// The name asked for comes first, then the canonical name and its aliases, because a list file may
// use any of them. A type the MIME database does not know is still looked up under its given name.
QStringList typeAndAliases(const QString &mimeType)
{
    QStringList types{mimeType};
    const QMimeType known = QMimeDatabase().mimeTypeForName(mimeType);
    if (known.isValid()) {
        types << known.name() << known.aliases();
        types.removeDuplicates();
    }
    return types;
}

// Desktop ids of the applications in a folder without a mimeinfo.cache that declare one
// of the types.
QStringList declaringApplications(const QString &folder, const QStringList &types)
{
    QStringList ids;
    // Sorted by name, so the choice among several matching applications is the same on each run.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        const std::optional<DesktopEntry> entry = DesktopEntry::read(file.filePath());
        if (!entry)
            continue;
        for (const QString &type : types) {
            if (entry->mimeTypes.contains(type)) {
                ids << file.fileName();
                // One matching type is enough; going on would add the same id again.
                break;
            }
        }
    }
    return ids;
}

} // namespace

// The order of the result is the precedence: the user's configuration folder, the system
// configuration folders, then the application folders. Within each folder the desktop-specific
// lists come before the plain mimeapps.list. The files need not exist; idsInGroup() returns
// nothing for one it cannot open.
QStringList MimeApplications::mimeappsLists() const
{
    QStringList configFolders{XdgBaseFolder("XDG_CONFIG_HOME", QStringLiteral("/.config"))};
    configFolders << foldersFromEnvironment("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    QStringList dataFolders = applicationFolders();

    QStringList lists;
    const QStringList desktops = currentDesktops();
    const auto addFrom = [&](const QString &folder) {
        for (const QString &desktop : desktops)
            lists << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        lists << folder + QStringLiteral("/mimeapps.list");
    };
    for (const QString &folder : configFolders)
        addFrom(folder);
    for (const QString &folder : dataFolders)
        addFrom(folder);
    return lists;
}

// The user's folder comes first, so an entry there takes the place of a system entry with the same
// id.
QStringList MimeApplications::applicationFolders() const
{
    QStringList folders{XdgBaseFolder("XDG_DATA_HOME", QStringLiteral("/.local/share"))
                        + QStringLiteral("/applications")};
    for (const QString &folder : foldersFromEnvironment("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        folders << folder + QStringLiteral("/applications");
    return folders;
}

QString MimeApplications::findApplication(const QString &desktopId) const
{
    // The id becomes part of a path below and may come from a list file, so a slash or a leading
    // dot is refused to keep the lookup within the application folders.
    if (!desktopId.endsWith(QLatin1String(".desktop")) || desktopId.contains(QLatin1Char('/'))
        || desktopId.startsWith(QLatin1Char('.')))
        return {};
    for (const QString &folder : applicationFolders()) {
        // Only the first hyphen is exchanged: "a-b-c.desktop" is also sought as a/b-c.desktop, but
        // not as a/b/c.desktop.
        QString path = folder + QLatin1Char('/') + desktopId;
        // "vendor-app.desktop" may also live as vendor/app.desktop.
        if (!QFileInfo(path).isFile() && desktopId.contains(QLatin1Char('-')))
            path = folder + QLatin1Char('/')
                + QString(desktopId).replace(desktopId.indexOf(QLatin1Char('-')), 1, QLatin1Char('/'));
        if (!QFileInfo(path).isFile())
            continue;
        // The first file of an id hides the others, also when it hides itself.
        const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
        return entry && !entry->hidden ? path : QString();
    }
    return {};
}

QString MimeApplications::defaultApplication(const QString &mimeType) const
{
    const QStringList types = typeAndAliases(mimeType);
    const QStringList lists = mimeappsLists();
    // Grows list by list. A list's removals are added after its own defaults were tried, so they
    // block the same id in later lists but not in the list that names them.
    QSet<QString> removed;
    for (const QString &list : lists) {
        for (const QString &id : idsInGroup(list, QStringLiteral("Default Applications"), types)) {
            if (removed.contains(id))
                continue;
            // A default that is not installed or is hidden yields an empty path, and the search
            // moves on to the next id.
            if (const QString path = findApplication(id); !path.isEmpty())
                return path;
        }
        for (const QString &id : idsInGroup(list, QStringLiteral("Removed Associations"), types))
            removed.insert(id);
    }
    // No default: any application that declares the type.
    QStringList candidates;
    // Added associations go in ahead of what the folders offer, so they are tried first.
    for (const QString &list : lists)
        candidates << idsInGroup(list, QStringLiteral("Added Associations"), types);
    for (const QString &folder : applicationFolders()) {
        const QString cache = folder + QStringLiteral("/mimeinfo.cache");
        // With a cache present, its index replaces opening each .desktop file in the folder.
        if (QFileInfo(cache).isFile())
            candidates << idsInGroup(cache, QStringLiteral("MIME Cache"), types);
        else
            candidates << declaringApplications(folder, types);
    }
    // The set of removals is complete by now. An id may occur several times among the candidates,
    // which does no harm as the first usable one ends the search.
    for (const QString &id : std::as_const(candidates)) {
        if (removed.contains(id))
            continue;
        if (const QString path = findApplication(id); !path.isEmpty())
            return path;
    }
    return {};
}
