#pragma once

#include "SettingsPage.h"

#include <functional>

class DataCheckJob;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Integrity": the version check and the data check. "Check Version" downloads a newer
// release at once when there is one (the program then closes for the update); "Check Data"
// runs at once, without waiting for OK, in the background: the log fills as it runs and the
// result label counts what was fixed.
class IntegrityPage : public SettingsPage
{
    Q_OBJECT

public:
    // Without a data check, its button stays disabled. settings gives ZipFolder and
    // FileVersionsToKeep as the program uses them.
    explicit IntegrityPage(DataCheckJob *dataCheck = nullptr, const SettingsStore *settings = nullptr,
                           QWidget *parent = nullptr);

    // What "Check Version" runs; until it is given, the button stays disabled.
    struct VersionCheck
    {
        std::function<bool()> isConnected;
        // Downloads and installs a newer release; done tells whether the update started.
        std::function<void(const std::function<void(bool)> &done)> downloadNewer;
    };
    void setVersionCheck(VersionCheck check);

    void checkData();
    void checkVersion();

private:
    void checkFinished();

    VersionCheck m_versionCheck;
    QPushButton *m_checkVersion;
    QLabel *m_wait;
    DataCheckJob *m_dataCheck;
    const SettingsStore *m_settings;
    QPushButton *m_checkData;
    QPlainTextEdit *m_log;
    QLabel *m_problems;
    bool m_checking = false;
    bool m_focusBack = false;
};
