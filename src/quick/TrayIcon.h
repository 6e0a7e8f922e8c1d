#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;

// The icon in the notification area. Its tip and picture say whether capturing is on; a
// left click asks to show or send away the main window, a right click opens the main
// menu. Without a tray on the desktop nothing is shown and nothing is said.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    TrayIcon(QMenu *mainMenu, QObject *parent = nullptr);
    ~TrayIcon() override;

    // "Tucklo - " and the translated "Active" or "Inactive".
    static QString tipFor(bool active);

    void add(bool active);
    void remove();
    void setActive(bool active);
    QString tip() const { return m_tip; }
    bool isShown() const;
    // A balloon message from the icon; false when no icon is shown.
    bool showMessage(const QString &text);

signals:
    void leftClicked();

private:
    QMenu *m_menu;
    QSystemTrayIcon *m_icon = nullptr;
    QString m_tip;
};
