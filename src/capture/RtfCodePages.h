#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <map>

// Windows code pages as RTF names them (\ansicpg, \cpg, \fcharset) and the decoding of
// their bytes.
namespace RtfCodePages {

constexpr int Western = 1252;
constexpr int Symbol = 42; // fonts of the symbol character set

// Code page of a font character set; 0 for the default set, which follows the document.
int ofCharset(int charset);
// Whether a byte starts a two-byte character in a code page.
bool isLeadByte(int codePage, unsigned char byte);

} // namespace RtfCodePages

// Decodes bytes of the code pages a document uses, with one decoder per code page.
// Code pages that are unknown, or that Qt cannot decode here, are read as Windows-1252.
class RtfByteDecoder
{
public:
    QString decode(int codePage, const QByteArray &bytes);

private:
    std::map<int, QStringDecoder> m_decoders;
};
