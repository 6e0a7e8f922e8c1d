#pragma once

#include "NavigationState.h"

class QAction;

// The entries of the navigation pane as actions, one member per entry; each action's object
// name is the entry's component name. The pane owns them.
struct NavigationActions
{
    QAction *copyToClipboard = nullptr;
    QAction *deleteSelected = nullptr;
    QAction *openEdit = nullptr;
    QAction *addText = nullptr;
    QAction *addImage = nullptr;
    QAction *saveItem = nullptr;
    QAction *detach = nullptr;
    QAction *defaultView = nullptr;
    QAction *logbook = nullptr;
    QAction *wizard = nullptr;
    QAction *researchView = nullptr;
    QAction *images = nullptr;
    QAction *saveLayout = nullptr;
    QAction *defaultLayout = nullptr;
    QAction *exportToExcel = nullptr;

    QAction *action(NavigationEntry entry) const;
    // Enables the entries of enabled and disables every other one.
    void apply(const NavigationEnabling &enabled) const;
};
