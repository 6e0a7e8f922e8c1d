#pragma once

#include "StoredCopy.h"

#include "platform/ClipboardContent.h"
#include "store/ItemRecord.h"

#include <QString>
#include <QStringList>

class CaptureDispatcher;
class Clipboard;
class ItemTable;
class LongStepRunner;
class Prompter;
class SettingsStore;
class SourceApplications;
struct DataFolders;

// What a copy back did.
struct CopyBackResult
{
    enum class Outcome {
        Copied,
        Cancelled,    // the user cancelled the picture question; nothing changed
        NoStoredCopy, // the item's stored file or folder is missing; the clipboard is unchanged
        NoItem,
    };
    Outcome outcome = Outcome::NoItem;
    QString copiedAs;         // "text", "html", "rich text", "picture" or "file"
    QStringList offeredTypes; // the MIME types now on the clipboard
};

// Puts an item back on the clipboard in the formats it came in, so that another program
// can paste it: the one way an item goes back to the clipboard. The capture is told that
// the clipboard holds the program's own copy (CopyFromWithin), so it keeps nothing new,
// and the item is marked as used once.
class ItemCopyBack
{
public:
    struct Context
    {
        ItemTable &table;
        SettingsStore &settings;
        const DataFolders &folders;
        Clipboard &clipboard;
        CaptureDispatcher &dispatcher;
        Prompter &prompter;
        SourceApplications &sources;
    };

    explicit ItemCopyBack(const Context &context) : m_context(context) {}

    // quickMenuMark: the hot-key menu or the side bar asks; a picture item is then copied
    // as a picture unless a file manager is in front, without asking. Throws TuckloError
    // when a zipped copy cannot be unpacked.
    CopyBackResult CopyItemToClipboard(qint64 id, bool quickMenuMark);

    // Only the item's caption, as text; the item is not counted as used.
    CopyBackResult CopyCaption(qint64 id);
    // Copying the item from the main window asks first whether to copy a picture or its file.
    bool AsksPictureOrFile(qint64 id) const;

    // The item's stored file or folder as a file list that file managers paste.
    CopyBackResult CopyStoredCopyAsFileDrop(const ItemRecord &item);
    // HTML (as an "HTML Format" block) with its plain text.
    CopyBackResult CopyHtmlAndText(qint64 id, const QString &text, const QString &html);

    // File name, in lower case, of the program whose window is in front; empty when none.
    QString ForegroundAppName();
    // True for the desktop file managers, which paste a picture item best as a file.
    static bool IsDesktopFileManager(const QString &applicationName);

    // Where zipped copies are unpacked; in place until set.
    void setLongSteps(LongStepRunner *runner) { m_longSteps = runner; }

private:
    enum class PictureChoice { Picture, File, Cancel };

    CopyBackResult copyText(const ItemRecord &item);
    CopyBackResult copyHtml(const ItemRecord &item);
    CopyBackResult copyRichText(const ItemRecord &item);
    CopyBackResult copyPicture(const ItemRecord &item, bool quickMenuMark);
    PictureChoice choosePictureOrFile(bool quickMenuMark);
    bool zipFolder() const;
    // The copy as a plain path, unpacked into the unzip folder when it is packed.
    QString unpacked(const StoredCopy &copy, const QString &caption);
    CopyBackResult write(qint64 id, const ClipboardContent &content, const QString &copiedAs);

    Context m_context;
    LongStepRunner *m_longSteps = nullptr;
    bool m_unpacking = false;
};
