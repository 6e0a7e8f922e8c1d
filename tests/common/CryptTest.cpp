/*
 * Checks a byte scrambler whose state depends on the bytes already processed. Whole buffers go
 * there and back, and a two-byte case is worked out by hand to fix the exact output. The remaining
 * tests compare the other entry points, in pieces or many streams at once, with the one-call
 * result, so that all of them produce the same stored bytes.
 */
#include "common/Crypt.h"

#include <gtest/gtest.h>

#include <random>

namespace {
// In order: the multiplier, the increment and the starting state of the recurrence.
const ScrambleKey key{52845, 22719, 4827};

// The generator's sequence is fixed by the C++ standard, so a given seed yields the same bytes on
// every run and a failure can be repeated.
QByteArray randomBytes(int length, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(length, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator() & 0xFF);
    return bytes;
}
} // namespace

TEST(Crypt, UnscrambleUndoesScrambleForAnyBuffer)
{
    for (const int length : {1, 2, 17, 4096, 100003}) {
        const QByteArray plain = randomBytes(length, unsigned(length));
        const QByteArray stored = scrambled(plain, key);
        EXPECT_EQ(stored.size(), plain.size());
        // The first byte is XORed with 0x12, the high byte of the starting state, so even a buffer
        // of one byte must differ.
        EXPECT_NE(stored, plain);
        EXPECT_EQ(unscrambled(stored, key), plain);
    }
}

TEST(Crypt, FollowsTheStateRecurrenceByteForByte)
{
    // s starts at 4827 (0x12DB); out0 = 'A' ^ 0x12; then s = ((0x41 + 0xDB) & 0xFF) * m + a.
    const QByteArray stored = scrambled("AB", key);
    // The sum 0x11C is cut to 0x1C, and 28 * 52845 + 22719 = 1502379 leaves 0xECAB in 16 bits. The
    // second byte is therefore 0x42 ^ 0xEC = 0xAE.
    const std::uint16_t s1 = std::uint16_t(((0x41 + 0xDB) & 0xFF) * 52845 + 22719);
    EXPECT_EQ(std::uint8_t(stored[0]), 0x41 ^ 0x12);
    EXPECT_EQ(std::uint8_t(stored[1]), 0x42 ^ (s1 >> 8));
}

TEST(Crypt, UnequalLengthsReturnFalseAndLeaveTheDestinationUntouched)
{
    const std::uint8_t source[3] = {1, 2, 3};
    std::uint8_t destination[2] = {9, 9};
    EXPECT_FALSE(ScrambleBytes(source, 3, destination, 2, key));
    EXPECT_FALSE(UnscrambleBytes(source, 3, destination, 2, key));
    EXPECT_EQ(destination[0], 9);
    EXPECT_EQ(destination[1], 9);
    EXPECT_TRUE(ScrambleBytes(source, 0, destination, 0, key));
}

TEST(Crypt, StreamingInPiecesGivesTheSameBytesAsOneCall)
{
    const QByteArray plain = randomBytes(10000, 7);
    const QByteArray whole = scrambled(plain, key);
    QByteArray pieces(plain.size(), Qt::Uninitialized);
    StreamScrambler scrambler(StreamScrambler::Direction::Scramble, key);
    // One scrambler object serves all the pieces because it carries the state from one call to the
    // next. The last piece is shorter: 30 pieces of 333 bytes leave 10.
    for (int offset = 0; offset < plain.size(); offset += 333) {
        const int length = std::min(333, int(plain.size()) - offset);
        scrambler.process(reinterpret_cast<const std::uint8_t *>(plain.constData()) + offset,
                          reinterpret_cast<std::uint8_t *>(pieces.data()) + offset, std::size_t(length));
    }
    EXPECT_EQ(pieces, whole);
}

TEST(Crypt, StreamsSideBySideGiveTheSameBytesAsOneScramblerEach)
{
    constexpr std::size_t length = 37;
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(17)}) {
        const QByteArray plain = randomBytes(int(length * count), unsigned(count));
        QByteArray expected;
        // Each stream starts again from the key, so the expected bytes are separately scrambled
        // slices of 37 bytes laid end to end, not one scrambled run.
        for (std::size_t stream = 0; stream < count; ++stream)
            expected += scrambled(plain.mid(qsizetype(stream * length), qsizetype(length)), key);
        QByteArray stored(plain.size(), Qt::Uninitialized);
        const auto *source = reinterpret_cast<const std::uint8_t *>(plain.constData());
        ProcessIndependentStreams(StreamScrambler::Direction::Scramble, source,
                                  reinterpret_cast<std::uint8_t *>(stored.data()), length, count, key);
        EXPECT_EQ(stored, expected) << count;
        // Back in place.
        ProcessIndependentStreams(StreamScrambler::Direction::Unscramble,
                                  reinterpret_cast<const std::uint8_t *>(stored.constData()),
                                  reinterpret_cast<std::uint8_t *>(stored.data()), length, count, key);
        EXPECT_EQ(stored, plain) << count;
    }
}
