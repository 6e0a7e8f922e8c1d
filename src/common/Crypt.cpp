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
        const std::uint8_t in = source[i];
        const std::uint8_t out = in ^ std::uint8_t(s >> 8);
        destination[i] = out;
        const std::uint8_t plain = scrambling ? in : out;
        s = std::uint16_t(((plain + (s & 0xFF)) & 0xFF) * m_key.multiplier + m_key.addend);
    }
    m_state = s;
}

namespace {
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
