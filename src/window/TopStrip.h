#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;

// The strip along the top of the main window: the application button "Tucklo" that
// opens the main menu, the status label for short results and the "Active" check box.
class TopStrip : public QWidget
{
    Q_OBJECT

public:
    TopStrip(QMenu *mainMenu, QWidget *parent = nullptr);

    QToolButton *applicationButton() const { return m_appButton; }
    QLabel *statusLabel() const { return m_status; }
    QCheckBox *activeBox() const { return m_active; }

    void setStatus(const QString &text);
    // Glass lets what lies behind the window show through the strip; the window must have
    // a see-through background for it to show.
    void setGlass(bool glass);
    bool isGlass() const { return m_glass; }

private:
    void openMainMenu();

    QMenu *m_menu;
    QToolButton *m_appButton;
    QLabel *m_status;
    QCheckBox *m_active;
    bool m_glass = false;
};
