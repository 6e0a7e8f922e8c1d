/*
 * Decides which navigation entries are enabled, purely from the NavigationState passed in.
 * NavigationEnablingFor goes through all entries and keeps those whose work is built and that isOn
 * accepts. While the logbook is shown, isOn leaves the whole decision to isOnBesideTheLogbook.
 */
#include "NavigationState.h"

namespace {

using FocusedRow = NavigationState::FocusedRow;

// Looks at eventSelected alone; actionsOn, focus and shownView play no part while the logbook
// covers the views.
bool isOnBesideTheLogbook(NavigationEntry entry, const NavigationState &state)
{
    switch (entry) {
    case NavigationEntry::CopyToClipboard:
    case NavigationEntry::DeleteSelected:
        return state.eventSelected;
    case NavigationEntry::DefaultView:
    case NavigationEntry::ResearchView:
    case NavigationEntry::Logbook:
    case NavigationEntry::Wizard:
    case NavigationEntry::Images:
        return true;
    default:
        return false;
    }
}

bool isOn(NavigationEntry entry, const NavigationState &state)
{
    if (state.logbookShown)
        return isOnBesideTheLogbook(entry, state);
    // Only a group row counts against these commands. With actionsOn set and focus None, "Copy To
    // Clipboard" is on while "Open/Edit" is off, as that one wants Unknown or an openable Item.
    const bool noGroupRow = state.focus != FocusedRow::Group;
    switch (entry) {
    case NavigationEntry::AddText:
    case NavigationEntry::AddImage:
        return state.actionsOn;
    case NavigationEntry::CopyToClipboard:
    case NavigationEntry::DeleteSelected:
    case NavigationEntry::SaveItem:
        return state.actionsOn && noGroupRow;
    case NavigationEntry::OpenEdit:
        return state.actionsOn
            && (state.focus == FocusedRow::Unknown || (state.focus == FocusedRow::Item && state.itemOpenable));
    case NavigationEntry::Detach:
        return state.actionsOn
            && (state.focus == FocusedRow::Unknown || (state.focus == FocusedRow::Item && state.canDetach));
    case NavigationEntry::DefaultView:
    case NavigationEntry::ResearchView:
    case NavigationEntry::Logbook:
    case NavigationEntry::Wizard:
    case NavigationEntry::Images:
        return true;
    case NavigationEntry::SaveLayout:
    case NavigationEntry::DefaultLayout:
        return state.shownView == NavigationState::View::Table;
    case NavigationEntry::ExportToExcel:
        return state.shownView != NavigationState::View::None;
    }
    // The switch has no default, so a compiler's switch warning can point out a new entry without
    // a case; until it gets one, it is off.
    return false;
}
} // namespace

NavigationEnabling NavigationEnablingFor(const NavigationState &state)
{
    NavigationEnabling enabled;
    for (const NavigationEntry entry : AllNavigationEntries) {
        if (WorkIsBuilt(entry) && isOn(entry, state))
            enabled.insert(entry);
    }
    return enabled;
}
