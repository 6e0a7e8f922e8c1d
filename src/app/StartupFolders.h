#pragma once

#include "store/DataFolders.h"

// Creates the local folder tree at start and removes what earlier runs left behind.
enum class FolderSetup {
    Ready,
    CannotCreateFolders,  // the data, settings or temporary folder could not be made
    CannotDeleteLeftovers // a scratch page of the preview could not be deleted
};

FolderSetup prepareLocalFolders(const DataFolders &folders);

// Deletes "acu" and "newversion" left in the program folder by a finished update.
void removeUpdateLeftovers(const DataFolders &folders);
