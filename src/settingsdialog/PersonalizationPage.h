#pragma once

#include "SettingsPage.h"

class CaptureSound;
class Prompter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

// "Personalization": the capture sound, the double-click choice, the history's limits,
// the glass strip, the user's name and the layout of the panes.
class PersonalizationPage : public SettingsPage
{
    Q_OBJECT

public:
    PersonalizationPage(const QString &settingsFolder, CaptureSound &sound, Prompter &prompter,
                        QWidget *parent = nullptr);

    // The sound file is not written by save: OK copies it in first (soundFieldText).
    void load(const SettingsStore &settings) override;

    QString soundFieldText() const;
    bool glassWanted() const;

private:
    void chooseSoundFile();
    void playSound();
    void followPlaySound();

    QString m_settingsFolder;
    CaptureSound &m_sound;
    Prompter &m_prompter;
    QCheckBox *m_playSound;
    QLineEdit *m_soundFile;
    QToolButton *m_chooseSound;
    QToolButton *m_play;
    QCheckBox *m_aero;
};
