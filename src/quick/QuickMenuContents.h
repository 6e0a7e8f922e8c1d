#pragma once

#include <QList>

class ItemTable;

// The items the hot-key menu lists, by ID: the most recently used and the most used first
// (equal ones in the order they were kept, as the table's indexes give them), and every
// favourite in the order kept. Found in one pass over the table, without sorting it, so that
// rebuilding the menu stays quick however long the history is.
struct QuickMenuContents
{
    QList<qint64> lastUsed;
    QList<qint64> mostUsed;
    QList<qint64> favorites;
};

// lastUsedCount and mostUsedCount are bounded to 1 to 25, as the settings are.
QuickMenuContents QuickMenuContentsOf(const ItemTable &table, int lastUsedCount, int mostUsedCount);
