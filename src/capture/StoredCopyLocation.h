#pragma once

#include <QString>

// Where the stored copy of a file, folder or picture item lies in the data folder: as it
// is, or packed in an archive (zipped storage). Either form is found whatever the zip
// setting says: a conversion between the two forms that stopped half-way leaves some
// items in each.
struct StoredCopyLocation
{
    enum class Kind { None, File, Folder };

    Kind kind = Kind::None;
    QString plainPath;   // the file or folder itself; empty when it is packed
    QString archivePath; // its archive ("-File.zip", "-Folder.zip"); empty when it is plain

    bool exists() const { return kind != Kind::None; }
    bool packed() const { return !archivePath.isEmpty(); }

    // Looks for data folder + caption as a file or its "-File.zip", then as a folder or its
    // "-Folder.zip". When both forms of one kind exist, zipFolder chooses the archive.
    // Nothing is found for a caption that could leave the data folder.
    static StoredCopyLocation find(const QString &dataFolder, const QString &caption, bool zipFolder);
};
