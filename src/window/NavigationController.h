#pragma once

#include "NavigationActions.h"
#include "NavigationState.h"

#include <QObject>

// Keeps the state the navigation entries depend on and enables the entries from it after
// every change. The main window tells it what the item views show and focus.
class NavigationController : public QObject
{
    Q_OBJECT

public:
    // Enables the entries for the start, before any view is shown.
    explicit NavigationController(const NavigationActions &actions, QObject *parent = nullptr);

    const NavigationState &state() const { return m_state; }

public slots:
    // A view was chosen; its rows are previewed after it.
    void viewShown(NavigationState::View view);
    // A data row was previewed: whether "Open/Edit" opens its item here and whether its
    // preview may be detached. Also for an item that no longer exists (neither).
    void itemFocused(bool openable, bool canDetach);
    // The preview was emptied: no row, or a group row (which then reports itself).
    void nothingFocused();
    void groupRowFocused();
    // The logbook covers the item views, with an event selected or none; the item views
    // go on reporting the item they focus for it, which leaves the entries as the
    // logbook wants them.
    void logbookShown();
    void logbookEventSelected(bool selected);
    // The logbook is gone: the "Actions" work again on whatever row the view has focused.
    void logbookClosed();
    // The wizard covers the item views as the logbook does, with no event to select.
    void wizardShown() { logbookShown(); }
    void wizardClosed() { logbookClosed(); }

private:
    void apply();

    NavigationActions m_actions;
    NavigationState m_state;
};
