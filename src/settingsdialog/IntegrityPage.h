#pragma once

#include "SettingsPage.h"

class DataCheckJob;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Integrity": the version check at start-up and the data check. "Check Data" runs at once,
// without waiting for OK, in the background: the log fills as it runs and the result label
// counts what was fixed. The version check is not offered yet; its button stays disabled.
class IntegrityPage : public SettingsPage
{
    Q_OBJECT

public:
    // Without a data check, its button stays disabled. settings gives ZipFolder and
    // FileVersionsToKeep as the program uses them.
    explicit IntegrityPage(DataCheckJob *dataCheck = nullptr, const SettingsStore *settings = nullptr,
                           QWidget *parent = nullptr);

    void checkData();

private:
    void checkFinished();

    DataCheckJob *m_dataCheck;
    const SettingsStore *m_settings;
    QPushButton *m_checkData;
    QPlainTextEdit *m_log;
    QLabel *m_problems;
    bool m_checking = false;
    bool m_focusBack = false;
};
