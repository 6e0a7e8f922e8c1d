#pragma once

#include <QStringView>

// One lexical piece of RTF.
struct RtfToken
{
    enum class Kind {
        End,
        GroupStart,
        GroupEnd,
        ControlWord,   // word, with an optional parameter
        ControlSymbol, // backslash and one non-letter; a backslash before a line break gives '\n'
        Byte,          // \'hh, or an 8-bit character of byte input: a byte in the current code page
        Text,          // a run of literal characters, line breaks left out
    };

    Kind kind = Kind::End;
    QStringView text; // the word of a control word, the characters of a text run
    bool hasParameter = false;
    int parameter = 0;
    char16_t value = 0; // the symbol of a control symbol, the byte of a Byte
};

// Splits RTF into tokens in one forward pass. Never fails: whatever is malformed is read
// as the nearest sensible token, and every call consumes at least one character.
class RtfTokenizer
{
public:
    // With bytesAsCodePage, characters U+0080..U+00FF stand for bytes of byte input (read
    // as Latin-1) and come out as Byte tokens instead of text.
    RtfTokenizer(QStringView rtf, bool bytesAsCodePage);

    RtfToken next();
    // Skips the data of \binN.
    void skip(qsizetype count);

private:
    RtfToken readControl();
    RtfToken readControlWord();
    RtfToken readHexByte();
    RtfToken readText();
    bool isTextCharacter(char16_t c) const;

    QStringView m_rtf;
    qsizetype m_pos = 0;
    bool m_bytesAsCodePage = false;
};
