#pragma once

#include "SettingsPage.h"

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;

// "Translations": the installed languages, chosen at once. Fetching further translations is
// not offered yet.
class TranslationsPage : public SettingsPage
{
    Q_OBJECT

public:
    TranslationsPage(SettingsStore &settings, std::function<bool()> saveSettings, const QString &settingsFolder,
                     QWidget *parent = nullptr);

    void load(const SettingsStore &settings) override;

private:
    void fillLanguages();
    void chooseLanguage();

    SettingsStore &m_settings;
    std::function<bool()> m_saveSettings;
    QString m_settingsFolder;
    QComboBox *m_languages;
    QLabel *m_status;
    bool m_filling = false;
};
