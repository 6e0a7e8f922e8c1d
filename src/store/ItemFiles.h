#pragma once

#include <QString>

// The stored copies of file, folder and picture items in the data folder, and the small
// file operations that capture and deletion share. Folder arguments end with "/".

// True for a plain single file name: not empty, not "." or "..", without "/" or NUL.
// A stored name (an item's caption) that fails this never reaches the disk.
bool isSafeStoredName(const QString &name);

// Names of a stored copy under zipped storage.
QString zippedFileName(const QString &storedName);   // name + "-File.zip"
QString zippedFolderName(const QString &storedName); // name + "-Folder.zip"

// Writes the archive dataFolder + storedName + "-File.zip", which holds the file at source
// under the name storedName, Deflate-compressed; source stays. An existing archive of that
// name is replaced. The archive is built under a temporary name, flushed and renamed into
// place, so a failure leaves any older archive as it was. Throws TuckloError on failure.
void WriteStoredFileArchive(const QString &dataFolder, const QString &source, const QString &storedName);

// Replaces the file at path by the archive of WriteStoredFileArchive named after it; the
// plain file is deleted only once the archive is in place. Throws TuckloError on failure.
void ZipStoredFile(const QString &dataFolder, const QString &path);

// Deletes everything below folder, and the folder itself when asked. Symbolic links are
// removed, never followed. A missing folder is left alone. Throws TuckloError at the first
// file or folder that cannot be deleted.
void EmptyFolder(const QString &folder, bool removeItself);

// Deletes the stored copy of an item: for a file-like item (content type 1, 3, 7 and
// above) the archive caption + "-File.zip" when zipFolder is true and it exists, else the
// plain file caption; for a folder item (2) likewise with "-Folder.zip" and the folder
// tree. Other content types own no copy. Versions are left in place. Throws TuckloError
// when a deletion fails or, for the item kinds that own a copy, the caption is not a safe
// stored name.
void RemoveItemFiles(const QString &dataFolder, bool zipFolder, qint32 contentType, const QString &caption);

// Takes the group's and others' access off an item's stored copy as an earlier version
// left it: the plain file or folder with the tree inside it, and its archive; links are
// neither followed nor changed. False when a mode could not be changed; the rest is still
// done. Items that own no copy, and captions that are no safe stored name, change nothing.
bool RemoveOthersAccessToItemFiles(const QString &dataFolder, qint32 contentType, const QString &caption);

// True when both files have the same length and the same bytes; read in pieces, so large
// files cost no memory. Throws TuckloError when either cannot be read.
bool FilesIdentical(const QString &pathA, const QString &pathB);
