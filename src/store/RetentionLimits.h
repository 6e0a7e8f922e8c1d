#pragma once

#include <QDateTime>
#include <QString>

class ContainerStore;
class ItemTable;

// Where stored copies lie and how, for deleting an item's files.
struct StoredCopies
{
    QString dataFolder;
    bool zipFolder = false;
};

// Makes room for one more item under the count limit (items) and the size limit (KB of
// the data folder); 0 means no limit. Oldest unprotected items go first.
void CheckLimits(ItemTable &table, const StoredCopies &copies, int limitItems, int limitKB);

// Deletes the unprotected items last used before today's midnight minus olderThanDays;
// the deletions reach the disk as one batch at the end.
void PurgeOldItems(ItemTable &table, ContainerStore *store, const StoredCopies &copies, int olderThanDays,
                   const QDateTime &now);
