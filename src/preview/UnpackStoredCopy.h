#pragma once

#include <QString>

#include <atomic>

struct DataFolders;
struct ItemRecord;

// Under zipped storage: unpacks the item's archive, when there is one, into the temporary
// folder (emptied first when asked) and answers the folder its stored copy is then looked
// up in. Runs on a worker; a set cancel flag stops the unpacking at its next chunk.
// Throws TuckloError when the archive is damaged.
QString UnpackStoredCopy(const ItemRecord &item, const DataFolders &folders, bool emptyFirst,
                         const std::atomic_bool &cancelled);
