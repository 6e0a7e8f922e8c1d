#pragma once

#include <QList>
#include <QString>

#include <atomic>

// ZIP archives of stored copies: writing them (each one checked before it takes its
// place), listing them, and reading files back out of them.

// How hard Deflate works: the usual balance, or about twice as fast for a few per cent
// more bytes (a whole data folder converted at once).
enum class Deflate { Balanced, Fast };

enum class ArchiveWrite {
    Replace,          // the archive holds exactly the folder's contents afterwards
    MergeIntoExisting // entries of an existing archive that the folder lacks are kept
};

// Writes the contents of folder (paths relative to it, "/" between parts, sub-folders
// as entries of their own, files Deflate-compressed) into the archive at archivePath.
// Symbolic links are left out. The archive is built under a temporary name beside it,
// opened again and checked to list every entry with its size, and only then renamed into
// place, so a failure leaves an older archive as it was. Throws TuckloError.
void ZipFolderContents(const QString &folder, const QString &archivePath, ArchiveWrite mode,
                       Deflate deflate = Deflate::Balanced);

// Writes an archive at archivePath that holds the file at source under entryName,
// Deflate-compressed; source stays. Built, checked and renamed into place like the above.
void ZipFileAs(const QString &source, const QString &entryName, const QString &archivePath,
               Deflate deflate = Deflate::Balanced);

struct ArchiveEntry
{
    QString name; // as stored; folders end with "/"
    qint64 size = 0;
    bool isFolder = false;
    bool isLink = false; // a symbolic link by its Unix attributes
};

// The entries of an archive, read from its central directory after a consistency check.
// Throws TuckloError when the file is no readable ZIP archive.
QList<ArchiveEntry> ListArchive(const QString &archivePath);

// Unpacks every entry of the archive below targetFolder, which must exist: folders made
// 0700, files written 0600. The entries must have been vetted (relative names that stay
// inside, no links). A set cancel flag stops it at the next entry with a TuckloError;
// what was written stays. Throws TuckloError when an entry cannot be read or written.
void UnpackVettedArchive(const QString &archivePath, const QString &targetFolder, const std::atomic_bool &cancel);

// Writes the entry named entryName of the archive to targetPath (through a temporary
// name). Throws TuckloError when the archive cannot be read or has no such entry.
void ExtractArchiveEntry(const QString &archivePath, const QString &entryName, const QString &targetPath);
