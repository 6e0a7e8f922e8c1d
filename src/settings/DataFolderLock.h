#pragma once

#include <QString>

#include <optional>

// One writer per data folder, whichever installation, user or machine wants it: a record
// lock on "tucklo.lock" in the folder's settings folder. The system lets go of it when the
// process ends, however it ends, so a killed program leaves nothing stale behind; the
// file itself tells who holds it. The lock belongs to the process: a claim by the process
// that holds it succeeds again, and closing any other handle of the same file in this
// process would let go of it (nothing but this class opens it).
class DataFolderLock
{
public:
    DataFolderLock() = default;
    ~DataFolderLock() { release(); }
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Takes the lock of dataFolder (ending with "/"), letting go of the one held before.
    // Nothing when it is held now; otherwise why not, in words for the user: another
    // program holds it, or the folder cannot be written (read-only, gone). A file system
    // without record locks is taken as it is, with a note in the log.
    std::optional<QString> claim(const QString &dataFolder);
    void release();
    const QString &folder() const { return m_folder; }

    static QString lockFilePath(const QString &dataFolder);

private:
    int m_fd = -1;
    QString m_folder;
};
