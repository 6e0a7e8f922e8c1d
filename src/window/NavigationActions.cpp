/*
 * Finds the action that belongs to an entry and switches the actions on or off from one set. apply
 * walks AllNavigationEntries, so a new entry needs a place in that array as well as a case in the
 * switch.
 */
#include "NavigationActions.h"

#include <QAction>

QAction *NavigationActions::action(NavigationEntry entry) const
{
    // Without a default case, compilers that check enum switches can warn about an entry that has
    // none.
    switch (entry) {
    case NavigationEntry::CopyToClipboard:
        return copyToClipboard;
    case NavigationEntry::DeleteSelected:
        return deleteSelected;
    case NavigationEntry::OpenEdit:
        return openEdit;
    case NavigationEntry::AddText:
        return addText;
    case NavigationEntry::AddImage:
        return addImage;
    case NavigationEntry::SaveItem:
        return saveItem;
    case NavigationEntry::Detach:
        return detach;
    case NavigationEntry::DefaultView:
        return defaultView;
    case NavigationEntry::Logbook:
        return logbook;
    case NavigationEntry::Wizard:
        return wizard;
    case NavigationEntry::ResearchView:
        return researchView;
    case NavigationEntry::Images:
        return images;
    case NavigationEntry::SaveLayout:
        return saveLayout;
    case NavigationEntry::DefaultLayout:
        return defaultLayout;
    case NavigationEntry::ExportToExcel:
        return exportToExcel;
    }
    return nullptr;
}

void NavigationActions::apply(const NavigationEnabling &enabled) const
{
    // The result is used unchecked: the pointers of all listed entries must be set before apply is
    // called.
    for (const NavigationEntry entry : AllNavigationEntries)
        action(entry)->setEnabled(enabled.contains(entry));
}
