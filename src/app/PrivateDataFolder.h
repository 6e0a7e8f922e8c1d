#pragma once

#include "store/DataFolders.h"

class ItemTable;

// Earlier versions made the data folder and everything in it readable by every user of
// the machine. These take that access away from an existing data folder when the program
// starts on it; failures are logged and do not stop the start.

// The data folder, its settings, temporary, versions and unzip folders, and the files
// lying directly in the last four (the history, the settings, their moved-aside copies,
// the versions). Nothing else is walked. True when the data folder itself was open to
// others: the stored copies made then are open too.
bool closeDataFolderToOthers(const DataFolders &folders);

// The stored copies of the table's items, folder trees included.
void closeStoredCopiesToOthers(const DataFolders &folders, const ItemTable &table);
