#pragma once

#include <QString>

// The folder tree the program keeps its data in. Every path ends with "/".
struct DataFolders
{
    QString programFolder;   // folder of the executable
    QString localDataFolder; // program folder + "data/" when it exists, else $XDG_DATA_HOME/tucklo/
    QString dataFolder;      // the local data folder or the current working folder
    QString settingsFolder;  // dataFolder + "QuillonSettings/"
    QString tempFolder;      // settingsFolder + "Temp/"
    QString versionsFolder;  // settingsFolder + "Versions/"
    QString unzipFolder;     // local settings folder + "unziptoclip/"

    // The local layout for a program living in programFolder.
    static DataFolders local(const QString &programFolder);
    // The same tree switched to another data folder; the unzip folder stays local.
    DataFolders switchedTo(const QString &workingFolder) const;

    QString localSettingsFolder() const { return localDataFolder + settingsSubfolder(); }
    QString settingsFile() const { return settingsFolder + QStringLiteral("QuillonSettings.stm"); }
    QString containerFile() const { return settingsFolder + QStringLiteral("ClipboardContainer.stm"); }
    QString layoutFile() const { return settingsFolder + QStringLiteral("DataLayout.stm"); }
    QString iconsFile() const { return settingsFolder + QStringLiteral("Icons.stm"); }

    static QString settingsSubfolder() { return QStringLiteral("QuillonSettings/"); }
    // Entries the file system keeps at the top of a drive, where a working folder may lie:
    // the desktop's trash folders (".Trash", ".Trash-1000") and "lost+found". They are
    // never an item's stored copy, so whatever walks the data folder leaves them alone.
    static bool isFileSystemEntry(const QString &name);
    // A path with exactly one trailing "/".
    static QString withTrailingSlash(const QString &path);
};
