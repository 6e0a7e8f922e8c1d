#pragma once

#include "SettingsPage.h"

#include <functional>

class Prompter;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TranslationServer;

// "Translations": the installed languages, chosen at once, and the languages the vendor's
// server offers, fetched into the settings folder.
class TranslationsPage : public SettingsPage
{
    Q_OBJECT

public:
    struct Parts
    {
        SettingsStore &settings;
        std::function<bool()> saveSettings;
        QString settingsFolder;
        Prompter &prompter;
        std::function<bool()> internetConnected;
        QString shippedFolder; // the translations that come with the program
    };

    explicit TranslationsPage(Parts parts, QWidget *parent = nullptr);
    ~TranslationsPage() override;

    void load(const SettingsStore &settings) override;

private:
    void fillLanguages();
    void chooseLanguage();
    // Whether the settings folder holds the language's file, copied there when it is a shipped one.
    bool installed(const QString &language);
    void getList();
    void download();
    void downloadFinished(bool everyLanguageFetched, const QString &failure);
    // The buttons off and the busy cursor on while a request runs, and back.
    void setBusy(bool busy);

    Parts m_parts;
    TranslationServer *m_server;
    QComboBox *m_languages;
    QLabel *m_status;
    QListWidget *m_offered;
    QPushButton *m_getList;
    QPushButton *m_download;
    QLabel *m_downloaded;
    bool m_busy = false;
};
