#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;

// The main menu `pmMain`, opened by the application button of the top strip and by a
// right click on the tray icon. It only holds the entries; the main window connects them.
class MainMenu : public QObject
{
    Q_OBJECT

public:
    explicit MainMenu(QWidget *owner);

    QMenu *menu() const { return m_menu; }

    QAction *active() const { return m_active; }
    QAction *showSidebar() const { return m_showSidebar; }
    QAction *showWindow() const { return m_showWindow; }
    QAction *settings() const { return m_settings; }
    QAction *site() const { return m_site; }
    QAction *faq() const { return m_faq; }
    QAction *update() const { return m_update; }
    QAction *comments() const { return m_comments; }
    QAction *exit() const { return m_exit; }

private:
    QAction *addEntry(const char *objectName, const QString &caption, bool enabled);

    QMenu *m_menu;
    QAction *m_active;
    QAction *m_showSidebar;
    QAction *m_showWindow;
    QAction *m_settings;
    QAction *m_site;
    QAction *m_faq;
    QAction *m_update;
    QAction *m_comments;
    QAction *m_exit;
};
