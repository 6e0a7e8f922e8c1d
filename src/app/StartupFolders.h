#pragma once

#include "store/DataFolders.h"

#include <QString>

// Creates the local folder tree at start and removes what earlier runs left behind.
struct FolderSetup
{
    enum class Outcome {
        Ready,
        FolderNotOurs,        // the data folder leads somewhere the program must not write
        CannotCreateFolders,  // the data, settings or temporary folder could not be made or written
        CannotDeleteLeftovers // a scratch page of the preview could not be deleted
    };
    Outcome outcome = Outcome::Ready;
    QString path;   // the folder or file that failed
    QString reason; // the system's reason, as it words it
};

// Checks the data folder (see DataFolderCheck.h) before anything is written.
FolderSetup prepareLocalFolders(const DataFolders &folders);

// Deletes "acu" and "newversion" left in the program folder by a finished update; only a
// portable copy (its data folder beside it) does this.
void removeUpdateLeftovers(const DataFolders &folders);
