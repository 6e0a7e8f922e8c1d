#pragma once

#include "NavigationEntry.h"

#include <set>

// What the enabled entries of the navigation pane depend on.
struct NavigationState
{
    enum class View { None, Cards, Table };

    // The row the item commands act on.
    //  Unknown: a view was shown and no row has been previewed since; the commands are on
    //           whatever row that view has focused.
    //  None:    nothing is previewed (an empty view). After a group row this stays Group.
    //  Item:    a data row; itemOpenable and canDetach say what its item allows.
    //  Group:   a group row, which stands for no item.
    enum class FocusedRow { None, Unknown, Item, Group };

    View shownView = View::None; // None until the first view is shown
    bool actionsOn = false;      // the "Actions" group: on once a view was shown or an item previewed
    FocusedRow focus = FocusedRow::None;
    bool itemOpenable = false; // "Open/Edit" works here: HTML and rich text are not edited in place
    bool canDetach = false;    // the item's preview may have a window of its own
    // The logbook covers the item views: of the "Actions" only "Copy To Clipboard" and
    // "Delete Selected" work, and only while one of its events is selected; the layout
    // commands and the export are off.
    bool logbookShown = false;
    bool eventSelected = false;
};

using NavigationEnabling = std::set<NavigationEntry>;

// The entries that are enabled in a state.
NavigationEnabling NavigationEnablingFor(const NavigationState &state);
