#pragma once

#include "store/ItemRecord.h"

#include <QString>

#include <functional>

class DesktopLauncher;
class LongStepRunner;
struct DataFolders;

// What opening an item came to.
struct OpenResult
{
    enum class Outcome {
        Opened,        // handed to the desktop
        EditInPlace,   // a text item: the preview is to be made editable
        NothingToOpen, // an HTML item, or a file item whose stored copy is missing
    };
    Outcome outcome = Outcome::NothingToOpen;
    QString target; // what was opened: a path or an address
};

// "Open/Edit": opens an item with the application the desktop chooses for it, or tells
// that a text item is edited in place. A text file for which the desktop names no
// application goes to the text editor.
class ItemOpener
{
public:
    ItemOpener(const DataFolders &folders, DesktopLauncher &launcher) : m_folders(folders), m_launcher(launcher) {}

    // Told (at once or later) with the result's target when the desktop could start no
    // application for it.
    using NotStarted = std::function<void(const QString &target)>;

    // A zipped item's archive is unpacked into the opened folder, which holds only the
    // last opened item, and opened from there. Throws TuckloError when it cannot be unpacked.
    OpenResult OpenContent(const ItemRecord &item, bool zipFolder, NotStarted notStarted = {});

    // Settings folder + "Opened/".
    static QString openedFolder(const DataFolders &folders);

    // Where unpacking runs; in place until set.
    void setLongSteps(LongStepRunner *runner) { m_longSteps = runner; }

private:
    const DataFolders &m_folders;
    DesktopLauncher &m_launcher;
    LongStepRunner *m_longSteps = nullptr;
    bool m_unpacking = false;
};
