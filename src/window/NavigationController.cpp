/*
 * Reports about views, rows and the logbook change fields of m_state, and apply then derives the
 * enabled entries from the state as a whole. No report switches an action by itself, so its fields
 * must all be set before apply runs.
 */
#include "NavigationController.h"

#include <QAction>

NavigationController::NavigationController(const NavigationActions &actions, QObject *parent)
    : QObject(parent), m_actions(actions)
{
    apply();
}

void NavigationController::viewShown(NavigationState::View view)
{
    m_state.shownView = view;
    m_state.logbookShown = false;
    m_state.eventSelected = false;
    // setChecked emits toggled but not triggered, so marking the entry does not count as choosing
    // it.
    if (QAction *entry = view == NavigationState::View::Table ? m_actions.researchView : m_actions.defaultView)
        entry->setChecked(true);
    m_state.actionsOn = true;
    // The old view's row says nothing about the new view; Unknown holds until a row is reported.
    m_state.focus = NavigationState::FocusedRow::Unknown;
    m_state.itemOpenable = false;
    m_state.canDetach = false;
    apply();
}

void NavigationController::itemFocused(bool openable, bool canDetach)
{
    m_state.actionsOn = !m_state.logbookShown;
    m_state.focus = NavigationState::FocusedRow::Item;
    m_state.itemOpenable = openable;
    m_state.canDetach = canDetach;
    apply();
}

void NavigationController::nothingFocused()
{
    // A group row empties the preview before it reports itself, and an empty view after a
    // group row leaves the commands as the group row left them.
    if (m_state.focus != NavigationState::FocusedRow::Group)
        m_state.focus = NavigationState::FocusedRow::None;
    m_state.itemOpenable = false;
    m_state.canDetach = false;
    apply();
}

void NavigationController::groupRowFocused()
{
    m_state.focus = NavigationState::FocusedRow::Group;
    m_state.itemOpenable = false;
    m_state.canDetach = false;
    apply();
}

void NavigationController::logbookShown()
{
    m_state.logbookShown = true;
    m_state.eventSelected = false;
    // itemFocused keeps this off while logbookShown is set; logbookClosed and viewShown turn it on
    // again.
    m_state.actionsOn = false;
    apply();
}

void NavigationController::logbookEventSelected(bool selected)
{
    m_state.eventSelected = selected;
    apply();
}

void NavigationController::logbookClosed()
{
    // viewShown may have cleared the flag already; going on would then discard the row reported
    // since.
    if (!m_state.logbookShown)
        return;
    m_state.logbookShown = false;
    m_state.eventSelected = false;
    m_state.actionsOn = true;
    // itemOpenable and canDetach keep their last reported values, including those reported under
    // the logbook.
    m_state.focus = NavigationState::FocusedRow::Unknown;
    apply();
}

void NavigationController::apply()
{
    m_actions.apply(NavigationEnablingFor(m_state));
}
