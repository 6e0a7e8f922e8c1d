#pragma once

#include <QObject>
#include <functional>

class QAction;
class QCheckBox;
class SettingsStore;

// The activity switch: the "Active" check box, the menu entry "Active" and the setting
// `QuillonActive` always show the same state. A change by the user is stored and the
// settings are saved; whoever follows the switch (the capture, the tray tip) is told.
class ActiveSwitch : public QObject
{
    Q_OBJECT

public:
    ActiveSwitch(QCheckBox *box, QAction *menuEntry, SettingsStore &settings, std::function<bool()> saveSettings,
                 QObject *parent = nullptr);

    bool isActive() const { return m_active; }
    // At start-up: takes the state from the settings without writing them back.
    void loadFromSettings();
    // A change by the user (check box or menu entry): stored, saved and announced.
    void setByUser(bool active);

signals:
    void changed(bool active);

private:
    void show(bool active);

    QCheckBox *m_box;
    QAction *m_menuEntry;
    SettingsStore &m_settings;
    std::function<bool()> m_saveSettings;
    bool m_active = true;
};
