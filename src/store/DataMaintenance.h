#pragma once

#include <functional>

class ContainerStore;
class ItemIcons;
class ItemTable;
class Trash;
class QString;
struct DataFolders;

// What the data check and the import work on: the history of the data folder in use.
struct DataMaintenanceContext
{
    ItemTable &table;
    ItemIcons &icons;
    const DataFolders &folders;
    Trash &trash;
    // The store of the table, or nullptr while none is open; it changes with the data folder.
    std::function<ContainerStore *()> containerStore = [] { return nullptr; };
    // A web link or an e-mail address, as the capture tells them apart from other texts.
    std::function<bool(const QString &)> isLinkOrAddress = [](const QString &) { return false; };
};
