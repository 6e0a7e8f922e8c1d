#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// The byte-stream scrambler through which the container and settings files are stored.
struct ScrambleKey
{
    std::uint16_t multiplier;
    std::uint16_t addend;
    std::uint16_t startState;
};

// The one key record of the program's files (a build setting).
ScrambleKey programScrambleKey();

// Both return false and write nothing when the lengths differ; true otherwise (also for 0).
bool ScrambleBytes(const std::uint8_t *source, std::size_t sourceLength, std::uint8_t *destination,
                   std::size_t destinationLength, const ScrambleKey &key);
bool UnscrambleBytes(const std::uint8_t *source, std::size_t sourceLength, std::uint8_t *destination,
                     std::size_t destinationLength, const ScrambleKey &key);

QByteArray scrambled(const QByteArray &plain, const ScrambleKey &key = programScrambleKey());
QByteArray unscrambled(const QByteArray &stored, const ScrambleKey &key = programScrambleKey());

// The same scrambler over a stream that arrives in pieces: feeding the pieces one after
// the other gives the same bytes as one call over the whole.
class StreamScrambler
{
public:
    enum class Direction { Scramble, Unscramble };

    StreamScrambler(Direction direction, const ScrambleKey &key = programScrambleKey());
    void process(const std::uint8_t *source, std::uint8_t *destination, std::size_t length);

private:
    Direction m_direction;
    ScrambleKey m_key;
    std::uint16_t m_state;
};

// Runs `count` streams of `length` bytes each, laid one after the other in source, through
// a StreamScrambler each (from the key's starting state). The same bytes as one scrambler
// per stream, but several streams advance side by side: each byte waits for the one before
// it in its stream, and the processor fills that wait with the other streams' bytes.
void ProcessIndependentStreams(StreamScrambler::Direction direction, const std::uint8_t *source,
                               std::uint8_t *destination, std::size_t length, std::size_t count,
                               const ScrambleKey &key = programScrambleKey());
