/*
 * Keeps at most one tray icon in step with the capturing state. add() creates it, setActive()
 * changes its picture and tip, and remove(), which the destructor also calls, takes it down. The
 * tip text is kept in m_tip even while there is no icon, so tip() answers on a desktop without a
 * tray too.
 */
#include "TrayIcon.h"

#include "common/AppIcon.h"
#include "common/Translate.h"

#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QMenu *mainMenu, QObject *parent) : QObject(parent), m_menu(mainMenu) {}

TrayIcon::~TrayIcon()
{
    remove();
}

QString TrayIcon::tipFor(bool active)
{
    const QString state = TranslateText(active ? QStringLiteral("Active") : QStringLiteral("Inactive"));
    // Cut to at most 127 characters, so a long translation loses its end.
    return (QStringLiteral("Tucklo - ") + state).left(127);
}

void TrayIcon::add(bool active)
{
    m_tip = tipFor(active);
    // A second add() renews m_tip only; the icon already shown changes through setActive().
    if (m_icon || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(AppIcon::icon(active), this);
    m_icon->setToolTip(m_tip);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit leftClicked();
    });
    m_icon->show();
}

void TrayIcon::remove()
{
    if (!m_icon)
        return;
    m_icon->hide();
    m_icon->setContextMenu(nullptr);
    delete m_icon;
    // Null again, so that a later add() can create a new icon and a second remove() does nothing.
    m_icon = nullptr;
}

void TrayIcon::setActive(bool active)
{
    m_tip = tipFor(active);
    if (!m_icon)
        return;
    m_icon->setToolTip(m_tip);
    m_icon->setIcon(AppIcon::icon(active));
}

bool TrayIcon::isShown() const
{
    return m_icon && m_icon->isVisible();
}

bool TrayIcon::showMessage(const QString &text)
{
    if (!isShown() || !QSystemTrayIcon::supportsMessages())
        return false;
    m_icon->showMessage(QStringLiteral("Tucklo"), text, QSystemTrayIcon::Warning);
    return true;
}
