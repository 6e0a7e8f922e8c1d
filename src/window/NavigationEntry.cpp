/*
 * Holds the fixed component name of each navigation entry and the answer whether its work is
 * there.
 */
#include "NavigationEntry.h"

const char *ComponentName(NavigationEntry entry)
{
    // Keep the names letter for letter, since lookups by object name depend on them. They cannot
    // be derived from the enumerators: DeleteSelected has dxNavBar1Delete, and DefaultView has
    // dxNavBar1Default.
    switch (entry) {
    case NavigationEntry::CopyToClipboard:
        return "dxNavBar1CopyClipboard";
    case NavigationEntry::DeleteSelected:
        return "dxNavBar1Delete";
    case NavigationEntry::OpenEdit:
        return "dxNavBar1OpenEdit";
    case NavigationEntry::AddText:
        return "dxNavBar1AddText";
    case NavigationEntry::AddImage:
        return "dxNavBar1AddImage";
    case NavigationEntry::SaveItem:
        return "dxNavBar1SaveItem";
    case NavigationEntry::Detach:
        return "dxNavBar1Detach";
    case NavigationEntry::DefaultView:
        return "dxNavBar1Default";
    case NavigationEntry::Logbook:
        return "dxNavBar1Logbook";
    case NavigationEntry::Wizard:
        return "dxNavBar1Wizard";
    case NavigationEntry::ResearchView:
        return "dxNavBar1Research";
    case NavigationEntry::Images:
        return "dxNavBar1Images";
    case NavigationEntry::SaveLayout:
        return "dxNavBar1SaveLayout";
    case NavigationEntry::DefaultLayout:
        return "dxNavBar1DefaultLayout";
    case NavigationEntry::ExportToExcel:
        return "dxNavBar1ExporToExcel";
    }
    // Reached only with a value outside the enumerators, as each of them returns above.
    return "";
}

bool WorkIsBuilt(NavigationEntry)
{
    return true; // every entry has its work now
}
