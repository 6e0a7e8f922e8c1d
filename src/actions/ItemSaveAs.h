#pragma once

#include "store/ItemRecord.h"

#include <QString>

class LongStepRunner;
class Prompter;
class SaveLocationChooser;
struct DataFolders;

struct SaveAsResult
{
    enum class Outcome {
        Saved,
        Cancelled,    // no place chosen, or an existing file or folder kept
        NoStoredCopy, // a file, folder or picture item whose stored copy is missing
    };
    Outcome outcome = Outcome::Cancelled;
    QString path; // what was written
};

// The name "Save Item As..." proposes, and the extension added when the user gives none.
struct ProposedSaveName
{
    QString name;
    QString defaultExtension; // without its dot

    friend bool operator==(const ProposedSaveName &, const ProposedSaveName &) = default;
};

// "Save Item As...": writes the item to a file or folder the user chooses. Text is
// written as UTF-16 with a byte-order mark, an HTML item as its page (the document the
// preview shows, UTF-8), rich text as an RTF file, a link or e-mail address as a desktop
// link file (".desktop"), and a stored file or folder as a copy of it. An existing
// file or folder is replaced only when the user agrees, and only once the new one is
// complete.
class ItemSaveAs
{
public:
    ItemSaveAs(const DataFolders &folders, SaveLocationChooser &chooser, Prompter &prompter)
        : m_folders(folders), m_chooser(chooser), m_prompter(prompter)
    {
    }

    // Throws TuckloError when writing fails; what existed at the chosen place stays.
    SaveAsResult SaveItemAs(const ItemRecord &item, bool zipFolder);

    static ProposedSaveName proposedName(const ItemRecord &item);

    // The bytes written for each kind of item.
    static QByteArray textFileBytes(const QString &text);
    static QByteArray htmlFileBytes(const QString &theContent);
    static QByteArray richTextFileBytes(const QString &rtf);
    static QByteArray desktopLinkBytes(const QString &name, const QString &caption);

    // Where copying and writing run; in place until set.
    void setLongSteps(LongStepRunner *runner) { m_longSteps = runner; }

private:
    SaveAsResult saveFolder(const ItemRecord &item, bool zipFolder);
    SaveAsResult saveFile(const ItemRecord &item, bool zipFolder);
    bool agreesToReplace(const QString &question);

    const DataFolders &m_folders;
    SaveLocationChooser &m_chooser;
    Prompter &m_prompter;
    LongStepRunner *m_longSteps = nullptr;
};
