/*
 * Decides from the gathered selection alone which menu entries are allowed, and finds the names of
 * a stored file's versions from its caption.
 */
#include "ItemMenuRules.h"

#include "capture/FileVersions.h"
#include "store/ItemRecord.h"

#include <QFileInfo>

ItemMenuEnabling ItemMenuEnablingFor(const ItemMenuSelection &selection)
{
    ItemMenuEnabling enabling;
    const bool one = selection.oneItemSelected();
    enabling.reminder = selection.tableShown && one;
    if (one) {
        const ItemMenuSelection::Item &item = *selection.item;
        enabling.versions = isFileLike(item.contentType);
        const bool shareable =
            item.contentType == ctText || item.contentType == ctLink || hasPictureExtension(item.caption);
        // A text item without TLS is shareable but still gets no share entry.
        enabling.share = shareable && selection.tlsAvailable;
    }
    // Stays true with nothing selected; only a selected group row turns it off.
    enabling.groupAndProtection = !selection.groupRowSelected;
    return enabling;
}

QStringList VersionFileNames(const QString &versionsFolder, const QString &caption)
{
    const QString storedName = QFileInfo(caption).fileName();
    QStringList names;
    // A caption ending in "/" has no file name, so there is nothing to look up.
    if (storedName.isEmpty())
        return names;
    const FileVersions versions(versionsFolder);
    for (const int number : versions.versionNumbers(storedName))
        names.append(QFileInfo(versions.versionPath(number, storedName)).fileName());
    return names;
}
