#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Who may read a file the program writes.
enum class FileAccess {
    OwnerOnly, // mode 0600: the program's own data (history, settings, stored copies)
    AsUsual    // what the user saves: the mode of the file it replaces, or a new file's mode under the umask
};

// Writes a file so that a crash, a kill or a full disk at any moment leaves either the
// old file or the new one, never a mix: the bytes go to a temporary file in the same
// folder, are flushed to the disk, and the temporary file is renamed over the old one.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const QString &path, FileAccess access = FileAccess::OwnerOnly);

    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes, renames over the target and syncs the folder entry. False on any failure;
    // the old file is then untouched.
    bool commit();
    QString errorString() const;

private:
    QSaveFile m_file;
    FileAccess m_access;
    QString m_error;
};

// Convenience for a whole buffer; throws TuckloError with the reason on failure.
void writeFileAtomically(const QString &path, const QByteArray &bytes, FileAccess access = FileAccess::OwnerOnly);

// Flushes a folder's entries (a rename inside it) to the disk.
void syncFolder(const QString &folderPath);

// Puts a finished temporary file in place of the target: its data is flushed to the disk,
// with OwnerOnly it gets mode 0600, it is renamed over the target and the folder entry is synced. On failure the
// temporary file is removed, the target is untouched, and TuckloError is thrown.
void replaceWithTemporary(const QString &temporary, const QString &target, FileAccess access = FileAccess::OwnerOnly);

// The whole content of a file; throws TuckloError naming the file when it cannot be read.
QByteArray readWholeFile(const QString &path);
