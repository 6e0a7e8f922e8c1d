#pragma once

#include "SettingsPage.h"

class QCheckBox;
class QPlainTextEdit;
class QSpinBox;

// "Clipboard": what the capture keeps, size limits, and the programs whose copies are not kept.
class ClipboardPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit ClipboardPage(QWidget *parent = nullptr);

    void load(const SettingsStore &settings) override;
    void save(SettingsStore &settings) override;

private:
    void chooseForbiddenApplication();

    QCheckBox *m_files;
    QCheckBox *m_folders;
    QSpinBox *m_fileSize;
    QSpinBox *m_folderSize;
    QPlainTextEdit *m_apps;
};
