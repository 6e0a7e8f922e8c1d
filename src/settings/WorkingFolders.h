#pragma once

#include <QString>

// The folder that serves as data folder: CurrentWorkingFolder of "General Settings" read
// afresh from the local settings file (localDataFolder + "QuillonSettings/QuillonSettings.stm"),
// or localDataFolder when the key is missing or does not name an existing folder by an
// absolute path, or when the file is no settings text. The settings store is not
// consulted. Folder paths end with "/"; so does the answer. Throws TuckloError when the
// local settings file cannot be read.
QString GetCurrentWorkingFolder(const QString &localDataFolder);
