/*
 * XORs each byte with the high byte of a 16-bit state, then computes the next state from the plain
 * byte and the state's low byte. StreamScrambler carries that state from one process call to the
 * next, while the buffer functions start a new scrambler per call. ProcessIndependentStreams
 * restarts from the key for each stream and takes them four at a time through processFourStreams.
 * That function repeats the arithmetic of process, so the two must change together or stored bytes
 * would no longer read back.
 */
#include "Crypt.h"

#include "BuildConfig.h"

ScrambleKey programScrambleKey()
{
    return {BuildConfig::ScrambleKey[0], BuildConfig::ScrambleKey[1], BuildConfig::ScrambleKey[2]};
}

StreamScrambler::StreamScrambler(Direction direction, const ScrambleKey &key)
    : m_direction(direction), m_key(key), m_state(key.startState)
{
}

void StreamScrambler::process(const std::uint8_t *source, std::uint8_t *destination, std::size_t length)
{
    std::uint16_t s = m_state;
    const bool scrambling = m_direction == Direction::Scramble;
    for (std::size_t i = 0; i < length; ++i) {
        // The input byte is read before the output is written, so source and destination may be
        // the same buffer.
        const std::uint8_t in = source[i];
        const std::uint8_t out = in ^ std::uint8_t(s >> 8);
        destination[i] = out;
        // The state follows the plain byte in both directions; that keeps the unscrambling states
        // equal to the scrambling ones.
        const std::uint8_t plain = scrambling ? in : out;
        // With multiplier 3 and addend 1, state 0x1234 and plain 0x41 give output 0x41 ^ 0x12 =
        // 0x53; the low bytes add to 0x75, and 0x75 * 3 + 1 = 0x160 is the next state.
        s = std::uint16_t(((plain + (s & 0xFF)) & 0xFF) * m_key.multiplier + m_key.addend);
    }
    m_state = s;
}

namespace {
// Four streams in step, their states in registers.
template <bool Scrambling>
void processFourStreams(const std::uint8_t *source, std::uint8_t *destination, std::size_t length,
                        const ScrambleKey &key)
{
    const std::uint8_t *in0 = source, *in1 = source + length, *in2 = source + 2 * length, *in3 = source + 3 * length;
    std::uint8_t *out0 = destination, *out1 = destination + length, *out2 = destination + 2 * length,
                 *out3 = destination + 3 * length;
    std::uint32_t s0 = key.startState, s1 = s0, s2 = s0, s3 = s0;
    const std::uint32_t multiplier = key.multiplier, addend = key.addend;
    const auto step = [multiplier, addend](std::uint8_t in, std::uint32_t &state) {
        const std::uint8_t out = in ^ std::uint8_t(state >> 8);
        const std::uint8_t plain = Scrambling ? in : out;
        // Gives the same value as in process: masking the sum with 0xFF drops the state's high
        // byte, and 0xFFFF stands in for the 16-bit conversion.
        state = (((plain + state) & 0xFF) * multiplier + addend) & 0xFFFF;
        return out;
    };
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t a = in0[i], b = in1[i], c = in2[i], d = in3[i];
        const std::uint8_t x = step(a, s0), y = step(b, s1), z = step(c, s2), w = step(d, s3);
        out0[i] = x;
        out1[i] = y;
        out2[i] = z;
        out3[i] = w;
    }
}

bool run(StreamScrambler::Direction direction, const std::uint8_t *source, std::size_t sourceLength,
         std::uint8_t *destination, std::size_t destinationLength, const ScrambleKey &key)
{
    if (sourceLength != destinationLength)
        return false;
    StreamScrambler(direction, key).process(source, destination, sourceLength);
    return true;
}

QByteArray runOnBuffer(StreamScrambler::Direction direction, const QByteArray &input, const ScrambleKey &key)
{
    // Leaving the bytes unset is fine because process writes every one of them.
    QByteArray output(input.size(), Qt::Uninitialized);
    StreamScrambler(direction, key)
        .process(reinterpret_cast<const std::uint8_t *>(input.constData()),
                 reinterpret_cast<std::uint8_t *>(output.data()), std::size_t(input.size()));
    return output;
}
} // namespace

bool ScrambleBytes(const std::uint8_t *source, std::size_t sourceLength, std::uint8_t *destination,
                   std::size_t destinationLength, const ScrambleKey &key)
{
    return run(StreamScrambler::Direction::Scramble, source, sourceLength, destination, destinationLength, key);
}

bool UnscrambleBytes(const std::uint8_t *source, std::size_t sourceLength, std::uint8_t *destination,
                     std::size_t destinationLength, const ScrambleKey &key)
{
    return run(StreamScrambler::Direction::Unscramble, source, sourceLength, destination, destinationLength, key);
}

QByteArray scrambled(const QByteArray &plain, const ScrambleKey &key)
{
    return runOnBuffer(StreamScrambler::Direction::Scramble, plain, key);
}

QByteArray unscrambled(const QByteArray &stored, const ScrambleKey &key)
{
    return runOnBuffer(StreamScrambler::Direction::Unscramble, stored, key);
}

void ProcessIndependentStreams(StreamScrambler::Direction direction, const std::uint8_t *source,
                               std::uint8_t *destination, std::size_t length, std::size_t count, const ScrambleKey &key)
{
    const bool scrambling = direction == StreamScrambler::Direction::Scramble;
    std::size_t done = 0;
    // A count of 10 makes two rounds of four here, and the loop below takes streams 8 and 9.
    for (; done + 4 <= count; done += 4) {
        const std::size_t offset = done * length;
        if (scrambling)
            processFourStreams<true>(source + offset, destination + offset, length, key);
        else
            processFourStreams<false>(source + offset, destination + offset, length, key);
    }
    for (; done < count; ++done)
        StreamScrambler(direction, key).process(source + done * length, destination + done * length, length);
}
