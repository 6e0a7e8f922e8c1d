#include "RtfCodePages.h"

#include "common/Windows1252.h"

namespace {

struct NamedCodePage
{
    int codePage;
    const char *name;
};

// Only these are looked up, so a document cannot make the reader open arbitrary codecs.
constexpr NamedCodePage DecodableCodePages[] = {
    {437, "IBM437"},        {850, "IBM850"},        {852, "IBM852"},        {866, "IBM866"},
    {874, "windows-874"},   {932, "windows-31j"},   {936, "windows-936"},   {949, "windows-949"},
    {950, "windows-950"},   {1250, "windows-1250"}, {1251, "windows-1251"}, {1253, "windows-1253"},
    {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"}, {1257, "windows-1257"},
    {1258, "windows-1258"}, {10000, "macintosh"},   {65001, "UTF-8"},
};

const char *codecName(int codePage)
{
    for (const NamedCodePage &entry : DecodableCodePages) {
        if (entry.codePage == codePage)
            return entry.name;
    }
    return nullptr;
}

// Symbol fonts draw their own glyphs; of these only the list bullets are worth keeping as
// such, every other byte is read as Windows-1252.
QString decodeSymbol(const QByteArray &bytes)
{
    QString text = decodeWindows1252(bytes);
    text.replace(u'\u00B7', u'\u2022'); // bullet of Symbol
    text.replace(u'\u00A7', u'\u25AA'); // square bullet of Wingdings
    return text;
}

} // namespace

namespace RtfCodePages {

int ofCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252; // ANSI
    case 2:
        return Symbol;
    case 77:
        return 10000; // Mac Roman
    case 128:
        return 932; // Shift-JIS
    case 129:
        return 949; // Hangul
    case 134:
        return 936; // GB 2312
    case 136:
        return 950; // Big5
    case 161:
        return 1253; // Greek
    case 162:
        return 1254; // Turkish
    case 163:
        return 1258; // Vietnamese
    case 177:
        return 1255; // Hebrew
    case 178:
        return 1256; // Arabic
    case 186:
        return 1257; // Baltic
    case 204:
        return 1251; // Cyrillic
    case 222:
        return 874; // Thai
    case 238:
        return 1250; // Central European
    case 254:
        return 437; // PC 437
    case 255:
        return 850; // OEM
    default:
        return 0; // the default set (1) and unknown sets follow the document
    }
}

bool isLeadByte(int codePage, unsigned char byte)
{
    switch (codePage) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

} // namespace RtfCodePages

QString RtfByteDecoder::decode(int codePage, const QByteArray &bytes)
{
    if (codePage == RtfCodePages::Western)
        return decodeWindows1252(bytes);
    if (codePage == RtfCodePages::Symbol)
        return decodeSymbol(bytes);
    auto found = m_decoders.find(codePage);
    if (found == m_decoders.end()) {
        const char *name = codecName(codePage);
        QStringDecoder decoder = name ? QStringDecoder(name, QStringDecoder::Flag::Stateless) : QStringDecoder();
        found = m_decoders.emplace(codePage, std::move(decoder)).first;
    }
    QStringDecoder &decoder = found->second;
    if (!decoder.isValid())
        return decodeWindows1252(bytes);
    decoder.resetState();
    return decoder.decode(bytes);
}
