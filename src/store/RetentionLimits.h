#pragma once

#include <QDateTime>
#include <QString>

class ContainerStore;
class ItemTable;
class UserNotices;

// Where stored copies lie and how, for deleting an item's files.
struct StoredCopies
{
    QString dataFolder;
    bool zipFolder = false;
};

// Both limits below delete an item only together with its stored copy. An item whose copy
// cannot be deleted (or whose caption is no plain file name) is passed over and kept, and
// the next candidate goes in its place; the user is told once, as an episode that ends
// with the first later round of deletions that meets no such copy.

// Makes room for one more item under the count limit (items) and the size limit (KB of
// the history, HistorySizeKB); 0 means no limit. Oldest unprotected items go first.
void CheckLimits(ItemTable &table, const StoredCopies &copies, int limitItems, int limitKB, UserNotices &notices);

// Deletes the unprotected items last used before today's midnight minus olderThanDays;
// the deletions reach the disk as one batch at the end.
void PurgeOldItems(ItemTable &table, ContainerStore *store, const StoredCopies &copies, int olderThanDays,
                   const QDateTime &now, UserNotices &notices);
