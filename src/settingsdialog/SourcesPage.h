#pragma once

#include "SettingsPage.h"

class CheckList;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
struct DataFolders;

// "Sources": capture from the clipboard and from watched folders, with the file extensions
// and the folders that are watched.
class SourcesPage : public SettingsPage
{
    Q_OBJECT

public:
    SourcesPage(const DataFolders &folders, QWidget *parent = nullptr);

    void load(const SettingsStore &settings) override;
    void save(SettingsStore &settings) override;

    CheckList *extensions() const { return m_extensions; }
    CheckList *watchedFolders() const { return m_folders; }
    // Adds the typed extension, ticked, unless it is listed or names no extension.
    void addTypedExtension();
    // Adds a folder the user picked, ticked, unless it is one of the program's own
    // folders, is listed already or does not exist.
    void addWatchedFolder(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followShell();
    void chooseWatchedFolder();

    const DataFolders &m_dataFolders;
    QCheckBox *m_shell;
    QGroupBox *m_extensionsGroup;
    QGroupBox *m_foldersGroup;
    QLineEdit *m_newExtension;
    QToolButton *m_addExtension;
    CheckList *m_extensions;
    CheckList *m_folders;
};
