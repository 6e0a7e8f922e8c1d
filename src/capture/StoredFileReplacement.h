#pragma once

#include <QString>

struct DataFolders;

// Puts a source's content in place of a file item's stored copy (plain, or zipped as
// "-File.zip") and keeps the content the copy had as version 0, within the number of
// copies to keep (see FileVersions). The order guards what is kept: the new content is
// copied in full first, the versions move only when the stored copy differs from it, and
// the stored copy is replaced last. Capturing unchanged content again (a retried pass)
// changes nothing, so it never pushes a version out.
class StoredFileReplacement
{
public:
    StoredFileReplacement(const DataFolders &folders, bool zipped, int copiesToKeep)
        : m_folders(folders), m_zipped(zipped), m_copiesToKeep(copiesToKeep)
    {
    }

    // False when the stored copy already holds the source's content. Throws TuckloError;
    // the stored copy and the versions are then as they were, or rotated with the old
    // content safely in version 0.
    bool replace(const QString &sourcePath, const QString &storedName) const;

private:
    const DataFolders &m_folders;
    bool m_zipped;
    int m_copiesToKeep;
};
