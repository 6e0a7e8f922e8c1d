#include "StoredFileReplacement.h"

#include "FileCopy.h"
#include "FileVersions.h"
#include "ZipFolder.h"

#include "common/PrivateFiles.h"
#include "common/TuckloError.h"
#include "store/DataFolders.h"
#include "store/ItemFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

// What the stored copy holds now, as a readable file: the plain copy itself, or the
// archive's entry unpacked into the versions folder, which goes again unless it becomes
// a version.
class StoredContent
{
public:
    StoredContent(const DataFolders &folders, const QString &storedName, bool zipped)
    {
        const QString plain = folders.dataFolder + storedName;
        const QString archive = folders.dataFolder + zippedFileName(storedName);
        const bool hasPlain = QFileInfo(plain).isFile();
        const bool hasArchive = QFileInfo(archive).isFile();
        // A copy in the other storage form (left from before the setting changed) serves
        // when the expected one is missing.
        if (hasArchive && (zipped || !hasPlain))
            unpack(archive, storedName, folders.versionsFolder);
        else if (hasPlain)
            m_path = plain;
        m_plainFile = hasPlain && !m_unpacked;
    }
    ~StoredContent()
    {
        if (m_unpacked)
            QFile::remove(m_path);
    }
    StoredContent(const StoredContent &) = delete;
    StoredContent &operator=(const StoredContent &) = delete;

    bool exists() const { return !m_path.isEmpty(); }
    const QString &path() const { return m_path; }
    // The stored copy is the plain file itself, not an archive's entry.
    bool isPlainFile() const { return m_plainFile; }

    void keepAs(const QString &versionPath)
    {
        if (!m_unpacked) {
            CopyFileSafely(m_path, versionPath);
            return;
        }
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(versionPath).constData()) != 0)
            throw TuckloError(QStringLiteral("Cannot write %1.").arg(versionPath));
        m_unpacked = false;
    }

private:
    void unpack(const QString &archive, const QString &storedName, const QString &versionsFolder)
    {
        if (!makePrivatePath(versionsFolder))
            throw TuckloError(QStringLiteral("Cannot create the folder %1.").arg(versionsFolder));
        QTemporaryFile reserve(versionsFolder + QStringLiteral(".tucklo-version-XXXXXX.partial"));
        if (!reserve.open())
            throw TuckloError(QStringLiteral("Cannot write in %1: %2").arg(versionsFolder, reserve.errorString()));
        reserve.setAutoRemove(false);
        try {
            ExtractArchiveEntry(archive, storedName, reserve.fileName());
        } catch (...) {
            QFile::remove(reserve.fileName()); // no destructor runs for a constructor that throws
            throw;
        }
        m_path = reserve.fileName();
        m_unpacked = true;
    }

    QString m_path;
    bool m_unpacked = false;
    bool m_plainFile = false;
};

} // namespace

bool StoredFileReplacement::replace(const QString &sourcePath, const QString &storedName) const
{
    StagedCopy incoming(sourcePath, m_folders.dataFolder);
    StoredContent current(m_folders, storedName, m_zipped);
    if (current.exists() && FilesIdentical(current.path(), incoming.path()))
        return false;

    // Without a stored copy there is nothing to keep, and the versions stay where they are.
    const FileVersions versions(m_folders.versionsFolder);
    if (current.exists() || m_copiesToKeep < 2) {
        if (versions.makeRoom(storedName, m_copiesToKeep))
            current.keepAs(versions.versionPath(0, storedName));
    }

    const QString plain = m_folders.dataFolder + storedName;
    if (!m_zipped) {
        incoming.placeAt(plain);
        return true;
    }
    // Zipped storage writes the archive only: a plain file of the stored name beside it is
    // none of this item's (unless it was its copy from before zipping, which goes now).
    WriteStoredFileArchive(m_folders.dataFolder, incoming.path(), storedName);
    if (current.isPlainFile() && !QFile::remove(plain))
        throw TuckloError(QStringLiteral("Cannot delete %1.").arg(plain));
    return true;
}
