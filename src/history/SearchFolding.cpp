/*
 * Turns UTF-16 text into case-folded UTF-8 appended to a caller's buffer. The buffer is first
 * enlarged to the largest size the text could need, then filled through a raw pointer, and at the
 * end cut to the bytes written. ASCII characters take a short path without the Unicode tables.
 */
#include "SearchFolding.h"

#include <QChar>

namespace SearchFolding {

void appendFolded(QStringView text, std::string &out)
{
    const qsizetype length = text.size();
    const char16_t *units = text.utf16();
    const size_t start = out.size();
    // A UTF-16 unit takes at most three bytes, a surrogate pair four.
    out.resize(start + 3 * size_t(length));
    char *to = out.data() + start;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            *to++ = char(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
            continue;
        }
        char32_t ucs4 = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < length && QChar::isLowSurrogate(units[i + 1]))
            ucs4 = QChar::surrogateToUcs4(unit, units[++i]);
        else if (QChar::isSurrogate(unit))
            ucs4 = QChar::ReplacementCharacter;
        // The byte length is chosen after folding, since folding can change it: the Kelvin sign
        // U+212A becomes a plain k, one byte instead of three. U+00C9 becomes U+00E9, written C3
        // A9.
        ucs4 = QChar::toCaseFolded(ucs4);
        if (ucs4 < 0x80) {
            *to++ = char(ucs4);
        } else if (ucs4 < 0x800) {
            *to++ = char(0xC0 | (ucs4 >> 6));
            *to++ = char(0x80 | (ucs4 & 0x3F));
        } else if (ucs4 < 0x10000) {
            *to++ = char(0xE0 | (ucs4 >> 12));
            *to++ = char(0x80 | ((ucs4 >> 6) & 0x3F));
            *to++ = char(0x80 | (ucs4 & 0x3F));
        } else {
            *to++ = char(0xF0 | (ucs4 >> 18));
            *to++ = char(0x80 | ((ucs4 >> 12) & 0x3F));
            *to++ = char(0x80 | ((ucs4 >> 6) & 0x3F));
            *to++ = char(0x80 | (ucs4 & 0x3F));
        }
    }
    out.resize(size_t(to - out.data()));
}

} // namespace SearchFolding
