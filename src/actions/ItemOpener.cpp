/*
 * Turns an item into something the desktop can open. Text and rich text are answered with an edit
 * in place and HTML with nothing to open. For the rest, OpenContent looks for the stored copy,
 * unpacks it into the opened folder when it is packed, and then picks between the text editor, a
 * link, a mail address and the plain path. The launcher may answer after the call has returned, so
 * a failed start reaches the caller through notStarted and not through the result.
 */
#include "ItemOpener.h"

#include "preview/PreviewFileKinds.h"
#include "StoredCopy.h"

#include "capture/Recognition.h"
#include "common/LongStepRunner.h"
#include "common/Translate.h"
#include "common/TuckloError.h"
#include "platform/DesktopLauncher.h"
#include "store/DataFolders.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QUrl>

namespace {

QString extensionOf(const QString &name)
{
    // What follows the last dot counts: "Notes.TXT" gives ".txt" and "a.tar.gz" gives ".gz".
    const QString suffix = QFileInfo(name).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
}

} // namespace

QString ItemOpener::openedFolder(const DataFolders &folders)
{
    return folders.settingsFolder + QStringLiteral("Opened/");
}

OpenResult ItemOpener::OpenContent(const ItemRecord &item, bool zipFolder, NotStarted notStarted)
{
    if (item.contentType == ctText || item.contentType == ctRichText)
        return {OpenResult::Outcome::EditInPlace, {}};
    if (item.contentType == ctHTML)
        return {OpenResult::Outcome::NothingToOpen, {}}; // its page lives in the preview only

    QString path;
    if (const StoredCopy copy = StoredCopy::find(m_folders.dataFolder, item.caption, zipFolder); copy.exists()) {
        // Not into the temporary folder: the preview empties that whenever it changes, on a
        // thread of its own, and the opened copy must outlive the next preview.
        path = copy.plainPath;
        if (copy.packed()) {
            // A second unpacking would empty the folder the first one is still filling, so it is
            // refused before that folder is touched. The rollback below clears the flag even when
            // unpacking throws.
            if (m_unpacking)
                throw TuckloError(
                    TranslateText(QStringLiteral("Another item is still being unpacked; try again in a moment.")));
            const QScopedValueRollback unpacking(m_unpacking, true);
            const QString folder = openedFolder(m_folders);
            const QString caption = item.caption;
            RunLongStep(m_longSteps, TranslateText(QStringLiteral("Unpacking")),
                        [&] { path = copy.unpackedInto(folder, caption, true); });
        }
    }

    OpenResult result{OpenResult::Outcome::Opened, {}};
    // Made once the target is known: the desktop's answer may come after this returns.
    const auto whenDone = [&result, notStarted] {
        // Copies the target and the callback, since result is gone once OpenContent has returned.
        // Each branch must therefore set result.target before it calls whenDone().
        return [target = result.target, notStarted](bool opened) {
            if (!opened && notStarted)
                notStarted(target);
        };
    };
    if (!path.isEmpty() && QFileInfo(path).isFile() && LooksLikeTextFile(path)
        && !m_launcher.hasOpenCommand(extensionOf(item.caption))) {
        result.target = path;
        m_launcher.openInTextEditor(path, whenDone());
    } else if (IsLink(item.caption.toLower())) {
        const QUrl url = QUrl::fromUserInput(item.caption.trimmed());
        result.target = url.toString();
        m_launcher.open(url, whenDone());
    } else if (IsEmailAddress(item.caption)) {
        const QUrl url(QStringLiteral("mailto:") + item.caption.trimmed());
        result.target = url.toString();
        m_launcher.open(url, whenDone());
    } else if (!path.isEmpty()) {
        result.target = path;
        m_launcher.open(QUrl::fromLocalFile(path), whenDone());
    } else {
        return {OpenResult::Outcome::NothingToOpen, {}};
    }
    return result;
}
