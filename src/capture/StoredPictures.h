#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// Finds the stored PNG copies in the data folder that hold given bytes. Only files of the
// right length are read: for plain copies the length on disk, for zipped copies the
// length and checksum in the archive's directory, which are remembered per archive until
// the archive changes. So a capture reads the folder's listing, not every stored picture.
class StoredPictures
{
public:
    // Names, in name order, of the stored pictures whose PNG bytes equal png: plain
    // ".png" files directly in the data folder, or with zipFolder the ".png" files inside
    // "-File.zip" archives (the name of the archive's first entry). Throws TuckloError when
    // a candidate cannot be read or unpacked.
    QStringList namesHolding(const QString &dataFolder, bool zipFolder, const QByteArray &png);

private:
    // What the directory of a zipped stored picture says about its first entry.
    struct ArchiveFacts
    {
        qint64 inode = 0;
        qint64 fileSize = 0;
        qint64 modifiedNs = 0;
        bool hasEntry = false;
        QString entryName;
        qint64 entrySize = 0;
        quint32 entryCrc = 0;
    };

    QStringList plainNamesHolding(const QString &dataFolder, const QByteArray &png) const;
    QStringList zippedNamesHolding(const QString &dataFolder, const QByteArray &png);
    ArchiveFacts factsOf(const QString &archivePath);

    QHash<QString, ArchiveFacts> m_archives; // by archive path
};
