#pragma once

#include <QString>

// Where the stored copy of a file, folder or picture item lies in the data folder: as it
// is, or packed in an archive (zipped storage).
struct StoredCopy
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
    static StoredCopy find(const QString &dataFolder, const QString &caption, bool zipFolder);

    // A plain path to the copy: the copy itself, or the archive unpacked below
    // targetFolder as targetFolder + caption (a file archive gives its one entry; a folder
    // archive its tree, without entries whose names could leave the folder). The target
    // folder is emptied first when emptyTarget is set. Throws TuckloError when the
    // archive cannot be read or holds no such file.
    QString unpackedInto(const QString &targetFolder, const QString &caption, bool emptyTarget) const;
};
