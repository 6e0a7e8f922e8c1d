#pragma once

#include <QString>

// Asks the user where "Save Item As..." writes; the window answers with file dialogs,
// tests with a fake.
class SaveLocationChooser
{
public:
    virtual ~SaveLocationChooser() = default;

    // A destination folder; empty when cancelled.
    virtual QString chooseFolder() = 0;
    // A file to write, proposing a single file name (may be empty) and a default
    // extension without its dot (may be empty); empty when cancelled.
    virtual QString chooseFile(const QString &proposedName, const QString &defaultExtension) = 0;
};
