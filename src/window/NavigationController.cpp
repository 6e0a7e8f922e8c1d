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
    if (QAction *entry = view == NavigationState::View::Table ? m_actions.researchView : m_actions.defaultView)
        entry->setChecked(true);
    m_state.actionsOn = true;
    m_state.focus = NavigationState::FocusedRow::Unknown;
    m_state.itemOpenable = false;
    m_state.canDetach = false;
    apply();
}

void NavigationController::itemFocused(bool openable, bool canDetach)
{
    m_state.actionsOn = true;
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

void NavigationController::apply()
{
    m_actions.apply(NavigationEnablingFor(m_state));
}
