/*
 * Swaps the item views for the welcome page and back, keeping the navigation entries and the
 * keyboard focus in step. show() builds the page in the list panel and hides the views; close()
 * frees it and shows them again. A search handed over by the page runs through showHistory(),
 * which picks the matching navigation entry before closing. Whether m_wizard is null decides which
 * of the two states holds.
 */
#include "WizardHost.h"

#include "DesktopServices.h"
#include "HistorySession.h"

#include "BuildConfig.h"
#include "history/ItemViews.h"
#include "store/ItemTable.h"
#include "window/CentrePane.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationController.h"
#include "window/NavigationPane.h"
#include "window/SearchBox.h"

#include <QAction>
#include <QApplication>
#include <QLayout>

WizardHost::WizardHost(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts)) {}

void WizardHost::show()
{
    NavigationPane *navigation = m_parts.frame.navigation();
    // Done before the early return, so that choosing the entry again leaves it checked.
    navigation->actions().wizard->setChecked(true);
    if (m_wizard)
        return;
    navigation->controller()->wizardShown();
    HistorySession &session = m_parts.session;
    QWidget *window = m_parts.frame.window();
    // Painting stops while the page replaces the views, so no half-built state shows; it must be
    // switched on again below.
    window->setUpdatesEnabled(false);
    QWidget *listPanel = m_parts.frame.centre()->listPanel();
    m_wizard = CreateWiz(
        TfrmWizard::Parts{.settings = session.settings(),
                          .saveSettings = [&session] { return session.saveSettings(); },
                          .followShellSource = [&session] { session.restartShellMonitor(); },
                          .openSettings = m_parts.openSettings,
                          .itemCount = session.itemTable().count(),
                          .search = [navigation](const QString &text) { navigation->searchBox()->RunSearch(text); },
                          .mailSender = m_parts.mailSender(),
                          .notices = session.notices(),
                          .prompter = m_parts.services.prompter,
                          .supportAddress = QString::fromUtf8(BuildConfig::SupportEmail)},
        listPanel);
    // Queued because showHistory() deletes the page, which is the sender: its signal has to return
    // first.
    connect(m_wizard, &TfrmWizard::searchHandedOver, this, &WizardHost::showHistory, Qt::QueuedConnection);
    listPanel->layout()->addWidget(m_wizard);
    m_parts.views.setVisible(false);
    m_wizard->show();
    window->setUpdatesEnabled(true);
    m_wizard->focusFirstControl();
}

void WizardHost::showHistory()
{
    // The history, filtered, takes the wizard's place, in the view it showed before.
    const NavigationActions &actions = m_parts.frame.navigation()->actions();
    (m_parts.views.shownView() == ItemViews::View::Table ? actions.researchView : actions.defaultView)
        ->setChecked(true);
    // Does nothing if checking the entry has already closed the page.
    close();
    if (m_parts.views.shownItemView())
        m_parts.views.shownItemView()->setFocus();
}

void WizardHost::close()
{
    if (!m_wizard)
        return;
    // Asked before the deletion, since afterwards nothing tells whether the focus was inside the
    // page. Focus held elsewhere is left alone.
    const bool hadFocus = m_wizard->isAncestorOf(QApplication::focusWidget());
    delete m_wizard;
    m_parts.views.setVisible(true);
    NavigationController *enabling = m_parts.frame.navigation()->controller();
    enabling->wizardClosed();
    if (hadFocus && m_parts.views.shownItemView())
        m_parts.views.shownItemView()->setFocus();
}
