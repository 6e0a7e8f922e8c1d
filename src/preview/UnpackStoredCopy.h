#pragma once

#include <QString>

#include <atomic>

struct DataFolders;
struct ItemRecord;

// True when the item's stored copy lies packed in an archive, in whichever form it was
// found (see StoredCopyLocation); false for items that own no stored copy.
bool StoredCopyIsPacked(const ItemRecord &item, const QString &dataFolder, bool zipFolder);

// Unpacks the item's archive, when its stored copy is packed, into the temporary folder
// (emptied first when asked) and answers the folder its stored copy is then looked up in.
// Runs on a worker; a set cancel flag stops the unpacking at its next chunk. Throws
// TuckloError when the archive is damaged.
QString UnpackStoredCopy(const ItemRecord &item, const DataFolders &folders, bool zipFolder, bool emptyFirst,
                         const std::atomic_bool &cancelled);
