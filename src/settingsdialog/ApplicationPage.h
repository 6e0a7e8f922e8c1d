#pragma once

#include "HotKeyFields.h"
#include "SettingsPage.h"

class Prompter;
class QCheckBox;
class QComboBox;

// "Application": the hot key and its menu, date and time formats, how the program starts
// and closes, the side bar, start at log-in, the desktop link and the taskbar entry.
class ApplicationPage : public SettingsPage
{
    Q_OBJECT

public:
    ApplicationPage(const QString &programPath, Prompter &prompter, QWidget *parent = nullptr);

    void load(const SettingsStore &settings) override;
    void save(SettingsStore &settings) override;

    // Whether the user changed one of the hot-key lists.
    bool hotKeyChanged() const { return m_hotKeyChanged; }
    // Sets or clears the start at log-in as the box now asks, when the user changed it.
    void applyStartAtLogIn();
    QString dateFormat() const;
    QString timeFormat() const;

private:
    HotKeyFields shownHotKey() const;
    void showHotKey(const HotKeyFields &fields);
    void onHotKeyListChanged(HotKeyFields::Field changed);

    QString m_programPath;
    Prompter &m_prompter;
    QComboBox *m_firstModifier;
    QComboBox *m_secondModifier;
    QComboBox *m_key;
    QComboBox *m_dateFormat;
    QComboBox *m_timeFormat;
    QCheckBox *m_startAtLogIn;
    bool m_startsAtLogIn = false; // as the dialog found it
    bool m_hotKeyChanged = false;
    bool m_showingHotKey = false;
};
