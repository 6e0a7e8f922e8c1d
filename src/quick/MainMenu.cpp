/*
 * Builds a popup menu of nine entries in three groups set apart by separators. The constructor
 * does it all: it adds the entries in display order through one helper, then gives icons to those
 * below the first separator. Nothing is connected here; callers reach the actions through the
 * getters. The menu and this object are both children of the owner widget, which deletes them with
 * itself.
 */
#include "MainMenu.h"

#include "common/AppIcon.h"
#include "common/Translate.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>

MainMenu::MainMenu(QWidget *owner) : QObject(owner), m_menu(new QMenu(owner))
{
    m_menu->setObjectName(QStringLiteral("pmMain"));
    m_menu->setAccessibleName(TranslateText(QStringLiteral("Main menu")));

    // The first two entries are switches that start unchecked, so their real state has to be set
    // from outside.
    m_active = addEntry("Active1", QStringLiteral("Active"), true);
    m_active->setCheckable(true);
    m_showSidebar = addEntry("Showsidebar1", QStringLiteral("Show sidebar"), true);
    m_showSidebar->setCheckable(true);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N6"));
    m_showWindow = addEntry("ShowTuckloWindow1", QStringLiteral("Show Tucklo window"), true);
    m_settings = addEntry("Settings1", QStringLiteral("Settings"), true);
    m_site = addEntry("Site1", QStringLiteral("Site"), true);
    m_faq = addEntry("FAQ1", QStringLiteral("FAQ"), true);
    m_update = addEntry("Update1", QStringLiteral("Update"), true);
    m_comments = addEntry("C1", QStringLiteral("Comments/Suggestions"), true);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N1"));
    m_exit = addEntry("Exit1", QStringLiteral("Exit"), true);

    const QStyle *style = QApplication::style();
    m_showWindow->setIcon(AppIcon::icon());
    m_settings->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_site->setIcon(style->standardIcon(QStyle::SP_DriveNetIcon));
    m_faq->setIcon(style->standardIcon(QStyle::SP_MessageBoxQuestion));
    m_update->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
    m_comments->setIcon(style->standardIcon(QStyle::SP_FileDialogContentsView));
    m_exit->setIcon(style->standardIcon(QStyle::SP_DialogCloseButton));
}

// Adds at the bottom, so the order of the calls is the order shown. The caption is translated
// once, here, while the object name stays the same in every language.
QAction *MainMenu::addEntry(const char *objectName, const QString &caption, bool enabled)
{
    QAction *action = m_menu->addAction(TranslateText(caption));
    action->setObjectName(QLatin1String(objectName));
    action->setEnabled(enabled);
    return action;
}
