#pragma once

#include <QString>
#include <QStringList>

// The working folders: data folders beside the local one, one of which may be chosen as
// the current one. Folder paths end with "/".

// What the local settings file says of the current working folder.
struct WorkingFolderChoice
{
    QString chosen; // CurrentWorkingFolder as stored ("/" added), empty when none is stored
    QString folder; // the folder that serves as data folder (see GetCurrentWorkingFolder)

    // A folder was chosen that cannot be found now (a drive not mounted, a folder deleted).
    bool chosenIsMissing() const { return !chosen.isEmpty() && chosen != folder; }
};

// CurrentWorkingFolder of "General Settings" read afresh from the local settings file
// (localDataFolder + "QuillonSettings/QuillonSettings.stm"); the settings store is not
// consulted. The folder is localDataFolder when the key is missing or does not name an
// existing folder by an absolute path, or when the file is no settings text. Throws
// TuckloError when the local settings file cannot be read.
WorkingFolderChoice ReadWorkingFolderChoice(const QString &localDataFolder);
// The folder that serves as data folder: ReadWorkingFolderChoice(...).folder.
QString GetCurrentWorkingFolder(const QString &localDataFolder);

// Writes CurrentWorkingFolder = folder into the local settings file, everything else in
// it kept as stored (protected values stay sealed): the choice made while a working folder
// is in use, whose own settings file receives the rest. Throws TuckloError.
void SaveCurrentWorkingFolderLocally(const QString &localDataFolder, const QString &folder);

// The list of working folders as the settings dialog shows it: the stored list whose first
// item is always the local data folder, whatever was stored first.
QStringList WorkingFolderList(const QStringList &stored, const QString &localDataFolder);

// True when list holds the folder, compared as cleaned paths with one trailing "/". Letter
// case counts: two names that differ in case are two folders here.
bool HoldsFolder(const QStringList &list, const QString &folder);
