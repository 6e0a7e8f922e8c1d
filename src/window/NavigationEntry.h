#pragma once

#include <array>

// The entries of the navigation pane: the "Actions" group, then the "Views" group.
enum class NavigationEntry {
    CopyToClipboard,
    DeleteSelected,
    OpenEdit,
    AddText,
    AddImage,
    SaveItem,
    Detach,
    DefaultView,
    Logbook,
    Wizard,
    ResearchView,
    Images,
    SaveLayout,
    DefaultLayout,
    ExportToExcel,
};

inline constexpr std::array<NavigationEntry, 15> AllNavigationEntries = {
    NavigationEntry::CopyToClipboard, NavigationEntry::DeleteSelected, NavigationEntry::OpenEdit,
    NavigationEntry::AddText,         NavigationEntry::AddImage,       NavigationEntry::SaveItem,
    NavigationEntry::Detach,          NavigationEntry::DefaultView,    NavigationEntry::Logbook,
    NavigationEntry::Wizard,          NavigationEntry::ResearchView,   NavigationEntry::Images,
    NavigationEntry::SaveLayout,      NavigationEntry::DefaultLayout,  NavigationEntry::ExportToExcel,
};

// The entry's component name ("dxNavBar1Delete"), which is its action's object name: screen
// readers and the end-to-end journeys find it by that name.
const char *ComponentName(NavigationEntry entry);

// Whether the program has the entry's work yet; an entry without it stays off.
bool WorkIsBuilt(NavigationEntry entry);
