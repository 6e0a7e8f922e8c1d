#pragma once

#include <QString>
#include <QStringList>

// Copies into the data folder. A copy goes to a temporary name beside its target and is
// renamed over it only when complete, so a failed copy never damages what was there.

enum class CopyDurability {
    Flushed, // the bytes reach the disk before the rename (a stored copy, a version)
    Buffered // left to the system (the many files of a folder tree)
};

// A copy of a file made beside its target but not yet in place: the whole source is read
// before anything at the target changes, so a source that cannot be read changes nothing.
// The copy is removed again unless it is put in place.
class StagedCopy
{
public:
    // Copies the regular file at source (or what a link there points to) to a temporary
    // file in targetFolder (ending with "/"). Throws TuckloError with the system's reason.
    StagedCopy(const QString &source, const QString &targetFolder, CopyDurability durability = CopyDurability::Flushed);
    ~StagedCopy();
    StagedCopy(const StagedCopy &) = delete;
    StagedCopy &operator=(const StagedCopy &) = delete;

    const QString &path() const { return m_path; }
    // Renames the copy over target, a path in the same folder. Throws TuckloError.
    void placeAt(const QString &target);

private:
    QString m_source;
    QString m_path;
    CopyDurability m_durability;
    bool m_placed = false;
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
