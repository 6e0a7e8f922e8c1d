#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// What an RTF document shows: its text, plainly and with its formatting.
struct RtfDocument
{
    // Paragraphs and line breaks end with '\n'; a last paragraph without \par has none.
    QString plainText;
    // An HTML document of the text with bold, italic, underline, strike-through, font
    // families and sizes, colours and paragraph alignment (for QTextDocument::setHtml).
    QString html;
};

// A small RTF reader of our own. It reads whatever it is given, well-formed or not, in
// one pass, in time and memory linear in the input.
class RtfReader
{
public:
    // Groups nested deeper than this share the state of the deepest one.
    static constexpr int MaxGroupDepth = 256;

    // RTF as bytes: 8-bit bytes are characters of the document's code page.
    static RtfDocument read(const QByteArray &rtf);
    // RTF already decoded into text (as the clipboard's rich text is kept): characters
    // outside ASCII are taken as they are.
    static RtfDocument read(QStringView rtf);
};
