#pragma once

#include <QString>

// ZIP archives of stored folders, and reading one file back out of a stored archive.

enum class ArchiveWrite {
    Replace,          // the archive holds exactly the folder's contents afterwards
    MergeIntoExisting // entries of an existing archive that the folder lacks are kept
};

// Writes the contents of folder (paths relative to it, "/" between parts, sub-folders
// as entries of their own, files Deflate-compressed) into the archive at archivePath.
// Symbolic links are left out. The archive is built under a temporary name beside it and
// renamed into place, so a failure leaves an older archive as it was. Throws TuckloError.
void ZipFolderContents(const QString &folder, const QString &archivePath, ArchiveWrite mode);

// Writes the entry named entryName of the archive to targetPath (through a temporary
// name). Throws TuckloError when the archive cannot be read or has no such entry.
void ExtractArchiveEntry(const QString &archivePath, const QString &entryName, const QString &targetPath);
