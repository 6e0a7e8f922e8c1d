#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the entries of the item menu depend on, gathered just before it opens.
struct ItemMenuSelection
{
    struct Item
    {
        qint32 contentType = 0;
        QString caption;
    };

    bool tableShown = false;
    bool groupRowSelected = false; // only the table view has group rows
    int selectedItems = 0;         // selected data rows or cards
    std::optional<Item> item;      // the selected item when exactly one is selected
    bool tlsAvailable = false;

    // Exactly one row or card is selected, and it is no group row.
    bool oneItemSelected() const { return selectedItems == 1 && !groupRowSelected && item.has_value(); }
};

// Which entries the selection allows. "Versions" also needs at least one version file.
struct ItemMenuEnabling
{
    bool reminder = false;
    bool share = false;
    bool versions = false;
    bool groupAndProtection = false; // "Set Group Name", "Protect", "Unprotect"
};

ItemMenuEnabling ItemMenuEnablingFor(const ItemMenuSelection &selection);

// The names of the version files of a stored file, listed in the versions folder (ending
// with "/"), newest first.
QStringList VersionFileNames(const QString &versionsFolder, const QString &caption);
