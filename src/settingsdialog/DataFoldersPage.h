#pragma once

#include "SettingsPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
struct DataFolders;

// "Data Folders": the working folders, the current one and the one to import from, and the
// zipping of stored copies. The list's first item is always the local data folder; Add
// and Delete change the list in the dialog only, OK saves it with the current folder.
class DataFoldersPage : public SettingsPage
{
    Q_OBJECT

public:
    DataFoldersPage(const DataFolders &folders, QWidget *parent = nullptr);

    void load(const SettingsStore &settings) override;
    // Writes the list and the current working folder: into the settings store while the
    // local data folder is in use, else into the local settings file (the store, whose
    // file lies in the working folder, is not changed then). Throws TuckloError when the
    // local settings file cannot be written.
    void save(SettingsStore &settings) override;

    // Appends the folder unless the list holds it already ("Add" after its chooser).
    void addWorkingFolder(const QString &path);
    void deleteSelectedWorkingFolders();
    // What the item menu and a double click do with the focused item.
    void setFocusedAsCurrentWorkingFolder();
    void setFocusedAsImportFolder();

    // Another current working folder was chosen.
    bool changedWorkingFolder() const { return m_changedWorkingFolder; }
    bool zipTicked() const;
    void setZipTicked(bool ticked);

    // The menu of the focused item: "Set As Current Working Folder", "Set As Import From
    // Folder". Nothing opens without a focused item.
    void showItemMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseWorkingFolder();
    QListWidgetItem *focusedItem() const;

    const DataFolders &m_folders;
    QListWidget *m_workingFolders;
    QLineEdit *m_current;
    QLineEdit *m_importFrom;
    QCheckBox *m_zip;
    QLabel *m_unfinishedConversion;
    bool m_changedWorkingFolder = false;
};
