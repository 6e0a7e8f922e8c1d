#pragma once

#include <QStringView>

#include <string>

// The form in which searched texts are compared: every character replaced by its simple
// case folding (one character for one, so "ß" stays "ß"), written as UTF-8. Two texts are
// equal without regard to case exactly when their folded forms are equal byte for byte, and
// since UTF-8 never starts a character inside another, a byte search finds whole characters.
namespace SearchFolding {

// Ends a field in a run of folded fields; the byte 0xFF is never part of UTF-8.
constexpr char FieldEnd = char(0xFF);

// Appends the folded form of text to out. An unpaired surrogate becomes U+FFFD.
void appendFolded(QStringView text, std::string &out);

inline std::string folded(QStringView text)
{
    std::string out;
    appendFolded(text, out);
    return out;
}

// The position after n characters from p, or nullptr when the text ends before that.
inline const char *skipCharacters(const char *p, const char *end, int n)
{
    for (; n > 0; --n) {
        if (p == end)
            return nullptr;
        ++p;
        while (p != end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80)
            ++p;
    }
    return p;
}

} // namespace SearchFolding
