#pragma once

#include "SettingsPage.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
struct DataFolders;

// "Data Folders": the working folders, the current one and the one to import from, and the
// zipping of stored copies. Switching folders, importing and converting the stored copies
// are not offered yet: their controls show the settings and keep them as they are.
class DataFoldersPage : public SettingsPage
{
    Q_OBJECT

public:
    DataFoldersPage(const DataFolders &folders, QWidget *parent = nullptr);

    void load(const SettingsStore &settings) override;
    void save(SettingsStore &settings) override;

private:
    const DataFolders &m_folders;
    QListWidget *m_workingFolders;
    QLineEdit *m_current;
    QLineEdit *m_importFrom;
    QCheckBox *m_zip;
};
