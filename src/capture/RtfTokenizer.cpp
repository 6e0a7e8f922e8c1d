/*
 * Cuts RTF into tokens, one per call, with a single position that moves forward through the input.
 * The first character decides which reader takes over, and each reader leaves the position just
 * behind what it used. Words and text runs are views into the input, not copies, so the input's
 * characters must outlive the tokens. Once the input is used up, each further call gives an End
 * token.
 */
#include "RtfTokenizer.h"

namespace {

constexpr qsizetype MaxParameterDigits = 10;
// Fits an int with either sign, so the final conversion of a parameter cannot overflow.
constexpr long long MaxParameter = 2'000'000'000;

bool isLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int hexValue(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool isLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

RtfTokenizer::RtfTokenizer(QStringView rtf, bool bytesAsCodePage) : m_rtf(rtf), m_bytesAsCodePage(bytesAsCodePage) {}

RtfToken RtfTokenizer::next()
{
    // Line breaks carry no meaning in RTF outside a control word.
    while (m_pos < m_rtf.size() && isLineBreak(m_rtf[m_pos].unicode()))
        ++m_pos;
    if (m_pos >= m_rtf.size())
        return {};

    const char16_t c = m_rtf[m_pos].unicode();
    RtfToken token;
    switch (c) {
    case u'{':
        ++m_pos;
        token.kind = RtfToken::Kind::GroupStart;
        return token;
    case u'}':
        ++m_pos;
        token.kind = RtfToken::Kind::GroupEnd;
        return token;
    case u'\\':
        return readControl();
    default:
        // Only a byte from 0x80 to 0xFF of byte input gets here, since braces, backslashes and
        // line breaks are dealt with before.
        if (!isTextCharacter(c)) {
            ++m_pos;
            token.kind = RtfToken::Kind::Byte;
            token.value = c;
            return token;
        }
        return readText();
    }
}

void RtfTokenizer::skip(qsizetype count)
{
    // A count beyond the input stops at its end; zero or a negative count moves nothing.
    if (count > 0)
        m_pos = qMin(m_rtf.size(), m_pos + count);
}

RtfToken RtfTokenizer::readControl()
{
    ++m_pos; // the backslash
    RtfToken token;
    // The position is at the end here, so this call of next returns End and goes no deeper.
    if (m_pos >= m_rtf.size())
        return next(); // a backslash at the very end stands for nothing
    const char16_t c = m_rtf[m_pos].unicode();
    if (isLetter(c))
        return readControlWord();
    if (c == u'\'')
        return readHexByte();
    ++m_pos;
    token.kind = RtfToken::Kind::ControlSymbol;
    // CR, LF and the pair CR LF all come out as one '\n' symbol.
    token.value = isLineBreak(c) ? u'\n' : c;
    if (c == u'\r' && m_pos < m_rtf.size() && m_rtf[m_pos] == u'\n')
        ++m_pos;
    return token;
}

RtfToken RtfTokenizer::readControlWord()
{
    RtfToken token;
    token.kind = RtfToken::Kind::ControlWord;
    const qsizetype start = m_pos;
    while (m_pos < m_rtf.size() && isLetter(m_rtf[m_pos].unicode()))
        ++m_pos;
    token.text = m_rtf.sliced(start, m_pos - start);

    bool negative = false;
    // A minus sign belongs to the word only when a digit follows: "\li-360" has the parameter
    // -360, while "\b-x" gives the word "b" and then the text "-x".
    if (m_pos + 1 < m_rtf.size() && m_rtf[m_pos] == u'-' && isDigit(m_rtf[m_pos + 1].unicode())) {
        negative = true;
        ++m_pos;
    }
    long long value = 0;
    qsizetype digits = 0;
    while (m_pos < m_rtf.size() && isDigit(m_rtf[m_pos].unicode())) {
        // Digits after the tenth are still consumed, so that they do not turn up as text. Eleven
        // nines reach 999999999 after nine digits, are capped at 2000000000 by the tenth, and stay
        // there.
        if (digits++ < MaxParameterDigits)
            value = qMin(MaxParameter, value * 10 + (m_rtf[m_pos].unicode() - u'0'));
        ++m_pos;
    }
    if (digits > 0) {
        token.hasParameter = true;
        token.parameter = int(negative ? -value : value);
    }
    // One blank ends the word and belongs to it.
    if (m_pos < m_rtf.size() && m_rtf[m_pos] == u' ')
        ++m_pos;
    return token;
}

RtfToken RtfTokenizer::readHexByte()
{
    ++m_pos; // the apostrophe
    int value = 0;
    int digits = 0;
    // Takes up to two hex digits: "\'e9" gives 14 * 16 + 9 = 233, and "\'4g" gives the byte 4 and
    // leaves "g" as text.
    while (digits < 2 && m_pos < m_rtf.size() && hexValue(m_rtf[m_pos].unicode()) >= 0) {
        value = value * 16 + hexValue(m_rtf[m_pos].unicode());
        ++digits;
        ++m_pos;
    }
    RtfToken token;
    if (digits == 0) {
        token.kind = RtfToken::Kind::ControlSymbol;
        token.value = u'\'';
    } else {
        token.kind = RtfToken::Kind::Byte;
        token.value = char16_t(value);
    }
    return token;
}

RtfToken RtfTokenizer::readText()
{
    // next has already found a text character at this position, so the run is never empty and the
    // position moves on.
    const qsizetype start = m_pos;
    while (m_pos < m_rtf.size() && isTextCharacter(m_rtf[m_pos].unicode()))
        ++m_pos;
    RtfToken token;
    token.kind = RtfToken::Kind::Text;
    token.text = m_rtf.sliced(start, m_pos - start);
    return token;
}

bool RtfTokenizer::isTextCharacter(char16_t c) const
{
    if (c == u'{' || c == u'}' || c == u'\\' || isLineBreak(c))
        return false;
    return !(m_bytesAsCodePage && c >= 0x80 && c <= 0xFF);
}
