/*
 * Lays out a compound file in one zero-filled buffer: a header, the stream, one directory sector,
 * the FAT and, for large files, DIFAT sectors. How many sectors each part takes is settled first,
 * since all later positions follow from it. The FAT then records which sector follows which, while
 * the header and the DIFAT tell where the FAT itself lies. The arguments are checked before the
 * buffer is allocated.
 */
#include "CompoundFile.h"

#include <QtEndian>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr qsizetype SectorSize = 512;
constexpr quint32 EntriesPerFatSector = SectorSize / 4;
// Enough for 109 * 128 = 13952 sectors, about 6.8 MiB; larger files need DIFAT sectors.
constexpr quint32 FatSectorsInHeader = 109;
constexpr quint32 FatSectorsPerDifatSector = EntriesPerFatSector - 1; // the last entry chains
constexpr quint32 DirectoryEntrySize = 128;

constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 NoStream = 0xFFFFFFFF;

enum EntryType : quint8 { Unused = 0, Stream = 2, Root = 5 };
constexpr quint8 Black = 1;

void put16(QByteArray &bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}
void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Rounds up: 4096 bytes take 8 sectors, 4097 take 9.
quint32 sectorsFor(qsizetype bytes)
{
    return quint32((bytes + SectorSize - 1) / SectorSize);
}

quint32 ceilDiv(quint32 a, quint32 b)
{
    return (a + b - 1) / b;
}

// The FAT must cover every sector, its own and the DIFAT's included; grows until it does.
void sizeAllocationTables(quint32 otherSectors, quint32 &fatSectors, quint32 &difatSectors)
{
    fatSectors = 1;
    difatSectors = 0;
    for (;;) {
        // Adding a table sector can itself call for another. With 128 other sectors, one FAT
        // sector makes 129, which needs two; the next round counts 130, still two, and the loop
        // ends.
        const quint32 neededFat = ceilDiv(otherSectors + fatSectors + difatSectors, EntriesPerFatSector);
        const quint32 neededDifat =
            neededFat > FatSectorsInHeader ? ceilDiv(neededFat - FatSectorsInHeader, FatSectorsPerDifatSector) : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            return;
        fatSectors = std::max(fatSectors, neededFat);
        difatSectors = std::max(difatSectors, neededDifat);
    }
}

void putDirectoryEntry(QByteArray &directory, int index, const QString &name, EntryType type, quint32 child,
                       quint32 startSector, quint32 size)
{
    // The directory must be zero-filled beforehand: the fields not written here, and the zero that
    // ends the name, rely on it.
    const qsizetype at = qsizetype(index) * DirectoryEntrySize;
    for (qsizetype i = 0; i < name.size(); ++i)
        put16(directory, at + 2 * i, name.at(i).unicode());
    // Length in bytes, with the ending zero counted: "Root Entry" gives 22. The name field ends at
    // offset 64, which is why withStream() allows 31 characters at most.
    put16(directory, at + 64, quint16(name.isEmpty() ? 0 : 2 * (name.size() + 1)));
    directory[at + 66] = char(type);
    directory[at + 67] = char(type == Unused ? 0 : Black);
    // The root has a single child, so no entry needs a sibling.
    put32(directory, at + 68, NoStream); // left sibling
    put32(directory, at + 72, NoStream); // right sibling
    put32(directory, at + 76, child);
    put32(directory, at + 116, startSector);
    put32(directory, at + 120, size); // the high half stays 0 in version 3
}

} // namespace

QByteArray CompoundFile::withStream(const QString &streamName, const QByteArray &stream)
{
    if (stream.size() < MiniStreamCutoff)
        throw std::invalid_argument("compound file stream shorter than the mini-stream cutoff");
    if (streamName.isEmpty() || streamName.size() > 31)
        throw std::invalid_argument("compound file stream name must have 1 to 31 characters");
    if (quint64(stream.size()) > 0x7FFFFFFFu)
        throw std::invalid_argument("compound file stream too large");

    // Sectors in file order: the stream, one directory sector, the FAT, the DIFAT.
    const quint32 streamSectors = sectorsFor(stream.size());
    const quint32 directorySector = streamSectors;
    quint32 fatSectors = 0, difatSectors = 0;
    // The + 1 is the directory sector.
    sizeAllocationTables(streamSectors + 1, fatSectors, difatSectors);
    const quint32 firstFatSector = directorySector + 1;
    const quint32 firstDifatSector = firstFatSector + fatSectors;
    // For a stream of 4096 bytes, sectors 0 to 7 hold the stream, 8 the directory and 9 the only
    // FAT sector. That makes 10 sectors and, with the header, a file of 5632 bytes.
    const quint32 totalSectors = firstDifatSector + difatSectors;

    QByteArray file(SectorSize * (qsizetype(totalSectors) + 1), '\0');
    char *const sectors = file.data() + SectorSize; // sector n starts at (n + 1) * 512

    // Header.
    static const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(signature), std::end(signature), file.data());
    put16(file, 24, 0x003E); // minor version
    put16(file, 26, 0x0003); // major version
    put16(file, 28, 0xFFFE); // little-endian
    put16(file, 30, 9);      // 2^9 = 512-byte sectors
    put16(file, 32, 6);      // 2^6 = 64-byte mini sectors
    put32(file, 44, fatSectors);
    put32(file, 48, directorySector);
    put32(file, 56, MiniStreamCutoff);
    put32(file, 60, EndOfChain); // no mini FAT
    put32(file, 68, difatSectors ? firstDifatSector : EndOfChain);
    put32(file, 72, difatSectors);
    // All 109 slots are written, because an unused one must read as free; a zero left there would
    // name sector 0.
    for (quint32 i = 0; i < FatSectorsInHeader; ++i)
        put32(file, 76 + 4 * i, i < fatSectors ? firstFatSector + i : FreeSector);

    // The stream starts at sector 0, the start sector its directory entry gives. The rest of its
    // last sector stays zero.
    std::copy(stream.cbegin(), stream.cend(), sectors);

    QByteArray directory(SectorSize, '\0');
    // Child 1 is the index of the stream's entry below. The root has no sectors of its own, as
    // there is no mini stream.
    putDirectoryEntry(directory, 0, QStringLiteral("Root Entry"), Root, 1, EndOfChain, 0);
    putDirectoryEntry(directory, 1, streamName, Stream, NoStream, 0, quint32(stream.size()));
    // The sector has room for four entries; the two left over still need their links set to
    // NoStream.
    for (int unused = 2; unused < SectorSize / DirectoryEntrySize; ++unused)
        putDirectoryEntry(directory, unused, QString(), Unused, NoStream, 0, 0);
    std::copy(directory.cbegin(), directory.cend(), sectors + qsizetype(directorySector) * SectorSize);

    // FAT: the stream's chain, the directory's, then the table's own sectors.
    QByteArray fat(qsizetype(fatSectors) * SectorSize, '\xFF'); // free
    // Each entry holds the number of the next sector: for 8 sectors, entries 0 to 6 hold 1 to 7
    // and entry 7 ends the chain.
    for (quint32 s = 0; s < streamSectors; ++s)
        put32(fat, 4 * s, s + 1 < streamSectors ? s + 1 : EndOfChain);
    put32(fat, 4 * directorySector, EndOfChain);
    for (quint32 s = 0; s < fatSectors; ++s)
        put32(fat, 4 * (firstFatSector + s), FatSector);
    for (quint32 s = 0; s < difatSectors; ++s)
        put32(fat, 4 * (firstDifatSector + s), DifatSector);
    std::copy(fat.cbegin(), fat.cend(), sectors + qsizetype(firstFatSector) * SectorSize);

    // DIFAT sectors: the FAT sectors the header has no room for, 127 to a sector.
    for (quint32 d = 0; d < difatSectors; ++d) {
        QByteArray difat(SectorSize, '\xFF');
        for (quint32 i = 0; i < FatSectorsPerDifatSector; ++i) {
            // The first DIFAT sector lists the FAT sectors 109 to 235, the second starts at 236.
            // Slots past the last FAT sector keep the 0xFF fill and so read as free.
            const quint32 fatIndex = FatSectorsInHeader + d * FatSectorsPerDifatSector + i;
            if (fatIndex < fatSectors)
                put32(difat, 4 * i, firstFatSector + fatIndex);
        }
        // The last slot links to the next DIFAT sector, or ends the chain.
        put32(difat, 4 * FatSectorsPerDifatSector, d + 1 < difatSectors ? firstDifatSector + d + 1 : EndOfChain);
        std::copy(difat.cbegin(), difat.cend(), sectors + qsizetype(firstDifatSector + d) * SectorSize);
    }
    return file;
}
