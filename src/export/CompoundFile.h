#pragma once

#include <QByteArray>
#include <QString>

// A compound file (the structured storage container of the older binary office formats)
// holding one stream under the root storage: version 3, 512-byte sectors, the sector
// allocation table extended through DIFAT sectors when it outgrows the header.
//
// Streams shorter than the mini-stream cutoff (4096 bytes) would belong in the mini
// stream, which this writer does not make: the caller pads such a stream to 4096 bytes.
namespace CompoundFile {

constexpr qsizetype MiniStreamCutoff = 4096;

// The whole file. Throws std::invalid_argument for a stream shorter than the cutoff or a
// name longer than 31 characters.
QByteArray withStream(const QString &streamName, const QByteArray &stream);

} // namespace CompoundFile
