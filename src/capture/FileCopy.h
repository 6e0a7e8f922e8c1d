#pragma once

#include <QString>
#include <QStringList>

// Copies into the data folder. A copy goes to a temporary name beside its target and is
// renamed over it only when complete, so a failed copy never damages what was there.

enum class CopyDurability {
    Flushed, // the bytes reach the disk before the rename (a stored copy, a version)
    Buffered // left to the system (the many files of a folder tree)
};

// Copies a regular file (or what a link at source points to) over target. Nothing happens
// when both name the same file. Throws TuckloError with the system's reason on failure.
void CopyFileSafely(const QString &source, const QString &target, CopyDurability durability = CopyDurability::Flushed);

// Copies the tree below sourceFolder into targetFolder, creating it and its sub-folders
// and overwriting files that exist. Symbolic links in the tree are skipped, never
// followed, as are sockets, pipes and devices and any folder whose canonical path is in
// skippedFolders (the program's own data folder when it lies inside the tree). A file or
// sub-folder that cannot be copied is passed over. Throws TuckloError only when the
// target folder itself cannot be made or is a symbolic link.
void CopyFolderTree(const QString &sourceFolder, const QString &targetFolder, const QStringList &skippedFolders);
