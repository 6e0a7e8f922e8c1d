/*
 * Builds the workbook stream in memory as a run of records, each a type, a length and
 * little-endian data. The worksheets are built first, because their cells fill the shared string
 * table that the globals part has to write ahead of them. The globals leave a zero offset for each
 * sheet, and stream() fills these in as it appends the finished worksheets. Cells refer to fonts
 * and formats by position, so the order in which appendGlobals() writes those must match the
 * constants at the top.
 */
#include "Biff8Workbook.h"

#include "common/TuckloError.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// The limit for the data of one record, without its four header bytes. Only the shared strings are
// split over several records; other data must fit as it is.
constexpr qsizetype MaxRecordData = 8224;

enum RecordType : quint16 {
    rtEof = 0x000A,
    rtDateMode = 0x0022,
    rtFont = 0x0031,
    rtContinue = 0x003C,
    rtWindow1 = 0x003D,
    rtCodePage = 0x0042,
    rtColInfo = 0x007D,
    rtBoundSheet = 0x0085,
    rtInterfaceHdr = 0x00E1,
    rtInterfaceEnd = 0x00E2,
    rtXf = 0x00E0,
    rtSst = 0x00FC,
    rtLabelSst = 0x00FD,
    rtExtSst = 0x00FF,
    rtDimensions = 0x0200,
    rtNumber = 0x0203,
    rtBoolErr = 0x0205,
    rtWindow2 = 0x023E,
    rtStyle = 0x0293,
    rtFormat = 0x041E,
    rtBof = 0x0809,
};

constexpr quint16 CodePageUtf16 = 1200;
constexpr quint16 DateTimeFormat = 164;  // the first number format index a file may define
constexpr quint16 TwoDecimalsFormat = 4; // built in: #,##0.00
const QString DateTimeFormatText = QStringLiteral("yyyy-mm-dd hh:mm:ss");

// Cell formats after the 15 style formats and the default cell format (15).
constexpr quint16 XfGeneral = 15;
// These numbers are the positions of the XF records in appendGlobals(), counted from 0. A format
// inserted there shifts those after it.
constexpr quint16 XfDateTime = 16;
constexpr quint16 XfTwoDecimals = 17;
constexpr quint16 XfBold = 18;
constexpr quint16 BoldFont = 5; // font index 4 does not exist in this format

// Little-endian record data.
class Bytes
{
public:
    Bytes &u8(quint8 v)
    {
        m_data.append(char(v));
        return *this;
    }
    Bytes &u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_data.append(b, 2);
        return *this;
    }
    Bytes &u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
        return *this;
    }
    Bytes &f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
        return *this;
    }
    const QByteArray &data() const { return m_data; }
    qsizetype size() const { return m_data.size(); }

private:
    QByteArray m_data;
};

// One wide character decides for the whole string: "10 €" takes two bytes for each of its four
// characters, because the euro sign is U+20AC. An empty text counts as fitting.
bool fitsInOneByte(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// Characters as the format stores them: one byte each when compressed, else UTF-16LE.
void appendCharacters(QByteArray &to, QStringView text, bool compressed)
{
    if (compressed) {
        for (QChar c : text)
            to.append(char(c.unicode()));
        return;
    }
    const qsizetype at = to.size();
    to.resize(at + 2 * text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian(text[i].unicode(), to.data() + at + 2 * i);
}

// A string with a one-byte (short) or two-byte character count, then its option flags.
QByteArray unicodeString(const QString &text, bool shortCount)
{
    // The count written below is in UTF-16 units, not bytes. A short count has one byte, so such a
    // text may have at most 255 of them.
    const bool compressed = fitsInOneByte(text);
    QByteArray bytes;
    if (shortCount)
        bytes.append(char(text.size()));
    else
        bytes.append(char(text.size() & 0xFF)).append(char(text.size() >> 8));
    bytes.append(char(compressed ? 0x00 : 0x01));
    appendCharacters(bytes, text, compressed);
    return bytes;
}

void appendRecord(QByteArray &stream, quint16 type, const QByteArray &data)
{
    Q_ASSERT(data.size() <= MaxRecordData);
    char header[4];
    qToLittleEndian(type, header);
    qToLittleEndian(quint16(data.size()), header + 2);
    stream.append(header, 4).append(data);
}

void appendRecord(QByteArray &stream, quint16 type, const Bytes &data)
{
    appendRecord(stream, type, data.data());
}

// Opens a substream, which the caller must close with an rtEof record. The type is 0x0005 for the
// globals and 0x0010 for a worksheet.
void appendBof(QByteArray &stream, quint16 substreamType)
{
    appendRecord(stream, rtBof, Bytes().u16(0x0600).u16(substreamType).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06));
}

// The strings of all text cells, each stored once; cells refer to them by index.
class SharedStrings
{
public:
    // Call it once for each cell written, since every call counts as a reference. The texts "a",
    // "b", "a" give the indexes 0, 1, 0, with three references to two stored strings.
    quint32 indexOf(const QString &text)
    {
        ++m_references;
        const auto found = m_index.constFind(text);
        if (found != m_index.cend())
            return *found;
        const quint32 index = quint32(m_strings.size());
        // The index is the position the text is about to take in m_strings, so both containers
        // must grow together.
        m_index.insert(text, index);
        m_strings.append(text);
        return index;
    }

    // SST with CONTINUE records as needed, then EXTSST, whose positions count from the
    // start of the stream.
    void appendTo(QByteArray &stream) const;

private:
    quint32 m_references = 0;
    QHash<QString, quint32> m_index;
    QStringList m_strings;
};

void SharedStrings::appendTo(QByteArray &stream) const
{
    // Record data parts: the first is the SST, the others CONTINUE records. A string's
    // header never splits; its characters may, and the continuation starts with the
    // option flags again.
    QVector<QByteArray> parts(1);
    // The two counts fill the first 8 bytes of the SST, so the first string starts at offset 8.
    parts[0].append(Bytes().u32(m_references).u32(quint32(m_strings.size())).data());

    struct BucketStart
    {
        qsizetype part, offset;
    };
    // A bucket holds at least 8 strings, and more once there would be over 128 buckets: 1000
    // strings make 125 buckets of 8, 2000 make 125 of 16. With 8 bytes a bucket, EXTSST stays near
    // 1 KB and fits in one record.
    const quint16 perBucket = quint16(std::max<qsizetype>(8, (m_strings.size() + 127) / 128));
    QVector<BucketStart> buckets;

    for (qsizetype i = 0; i < m_strings.size(); ++i) {
        const QString &text = m_strings.at(i);
        const bool compressed = fitsInOneByte(text);
        const qsizetype charSize = compressed ? 1 : 2;
        const qsizetype headerSize = 3;
        // The header must be followed by at least one character in the same part. With 8220 bytes
        // used, a compressed string still fits (3 + 1 = 4 bytes), but a two-byte one needs 5 and
        // moves to a new part. That part begins with the string's header, so it gets no repeated
        // option flags.
        if (parts.back().size() + headerSize + (text.isEmpty() ? 0 : charSize) > MaxRecordData)
            parts.append(QByteArray());
        // Noted only after a new part may have been started, so that the position is where the
        // header really goes.
        if (i % perBucket == 0)
            buckets.append({parts.size() - 1, parts.back().size()});
        parts.back().append(char(text.size() & 0xFF)).append(char(text.size() >> 8)).append(char(compressed ? 0 : 1));
        qsizetype written = 0;
        for (;;) {
            // The division rounds down, so a two-byte character is never cut in half: 5 free bytes
            // take two characters and one byte is left unused.
            const qsizetype room = (MaxRecordData - parts.back().size()) / charSize;
            const qsizetype count = std::min(room, text.size() - written);
            appendCharacters(parts.back(), QStringView(text).mid(written, count), compressed);
            written += count;
            // Tested before a part is added, so a string that ends exactly at the limit, or an
            // empty one, leaves no needless continuation behind.
            if (written == text.size())
                break;
            parts.append(QByteArray(1, char(compressed ? 0 : 1)));
        }
    }

    QVector<qsizetype> partStarts;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        // The stream already holds the records written before the strings, so its size here is the
        // record's position from the start of the stream.
        partStarts.append(stream.size());
        appendRecord(stream, p == 0 ? rtSst : rtContinue, parts.at(p));
    }

    Bytes extSst;
    extSst.u16(perBucket);
    for (const BucketStart &bucket : std::as_const(buckets)) {
        // The 4 covers the record header. For the first string, at offset 8 of a record that
        // starts at 1000, this gives 12 within the record and 1012 in the stream.
        const qsizetype inRecord = 4 + bucket.offset;
        extSst.u32(quint32(partStarts.at(bucket.part) + inRecord)).u16(quint16(inRecord)).u16(0);
    }
    appendRecord(stream, rtExtSst, extSst);
}

Bytes font(bool bold)
{
    Bytes data;
    data.u16(200).u16(0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0).u8(0).u8(0).u8(0).u8(0);
    data.u8(5).u8(0); // "Arial", one byte per character
    for (char c : QByteArrayView("Arial"))
        data.u8(quint8(c));
    return data;
}

// Callers set 0x04 in usedAttributes where the number format differs from the default cell format,
// and 0x08 where the font does.
Bytes xf(quint16 fontIndex, quint16 formatIndex, bool style, quint8 usedAttributes)
{
    Bytes data;
    data.u16(fontIndex).u16(formatIndex);
    data.u16(style ? 0xFFF5 : 0x0001);            // locked; a style format has no parent
    data.u8(0x20).u8(0).u8(0).u8(usedAttributes); // bottom-aligned
    data.u32(0).u32(0).u16(0x20C0);               // no borders, default pattern colours
    return data;
}

void appendGlobals(QByteArray &stream, const QVector<SheetPage> &pages, QVector<qsizetype> &sheetOffsetFields,
                   const SharedStrings &strings)
{
    appendBof(stream, 0x0005);
    appendRecord(stream, rtInterfaceHdr, Bytes().u16(CodePageUtf16));
    appendRecord(stream, rtInterfaceEnd, QByteArray());
    appendRecord(stream, rtCodePage, Bytes().u16(CodePageUtf16));
    appendRecord(stream, rtWindow1,
                 Bytes().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258));
    appendRecord(stream, rtDateMode, Bytes().u16(0)); // dates count from 1900
    // These take the font indexes 0 to 3. As 4 is skipped, the bold font that follows is the fifth
    // in the file but is addressed as 5.
    for (int i = 0; i < 4; ++i)
        appendRecord(stream, rtFont, font(false));
    appendRecord(stream, rtFont, font(true)); // index 5
    appendRecord(stream, rtFormat, Bytes().u16(DateTimeFormat).data() + unicodeString(DateTimeFormatText, false));
    // Identical style formats that fill the indexes 0 to 14, so that the default cell format lands
    // on 15.
    for (int i = 0; i < 15; ++i)
        appendRecord(stream, rtXf, xf(0, 0, true, 0));
    appendRecord(stream, rtXf, xf(0, 0, false, 0));                    // XfGeneral
    appendRecord(stream, rtXf, xf(0, DateTimeFormat, false, 0x04));    // XfDateTime
    appendRecord(stream, rtXf, xf(0, TwoDecimalsFormat, false, 0x04)); // XfTwoDecimals
    appendRecord(stream, rtXf, xf(BoldFont, 0, false, 0x08));          // XfBold
    appendRecord(stream, rtStyle, Bytes().u16(0x8000).u8(0).u8(0xFF)); // "Normal" on XF 0
    for (const SheetPage &page : pages) {
        // The + 4 steps over the record header to the 32-bit zero that starts the data; stream()
        // later writes the sheet's position there.
        sheetOffsetFields.append(stream.size() + 4);
        appendRecord(stream, rtBoundSheet, Bytes().u32(0).u8(0).u8(0).data() + unicodeString(page.name, true));
    }
    strings.appendTo(stream);
    appendRecord(stream, rtEof, QByteArray());
}

void appendLabel(QByteArray &stream, quint16 row, quint16 column, quint16 xfIndex, quint32 stringIndex)
{
    appendRecord(stream, rtLabelSst, Bytes().u16(row).u16(column).u16(xfIndex).u32(stringIndex));
}

// Bold affects text only: numbers, dates and flags in a group label row keep their usual formats.
// The number is written as it stands, so a date-time must already be a day count that suits the
// date mode set in the globals.
void appendCell(QByteArray &stream, quint16 row, quint16 column, const SheetCell &cell, bool bold,
                SharedStrings &strings)
{
    switch (cell.kind) {
    case SheetCell::Kind::Empty:
        // No record is needed; a cell that isn't mentioned is blank.
        return;
    case SheetCell::Kind::Text:
        // Pooled after workbookText(), so cells whose resulting texts are equal share one string.
        appendLabel(stream, row, column, bold ? XfBold : XfGeneral,
                    strings.indexOf(SheetLimits::workbookText(cell.text)));
        return;
    case SheetCell::Kind::Integer:
        appendRecord(stream, rtNumber, Bytes().u16(row).u16(column).u16(XfGeneral).f64(cell.number));
        return;
    case SheetCell::Kind::Decimal:
        appendRecord(stream, rtNumber, Bytes().u16(row).u16(column).u16(XfTwoDecimals).f64(cell.number));
        return;
    case SheetCell::Kind::DateTime:
        appendRecord(stream, rtNumber, Bytes().u16(row).u16(column).u16(XfDateTime).f64(cell.number));
        return;
    case SheetCell::Kind::Boolean:
        appendRecord(stream, rtBoolErr, Bytes().u16(row).u16(column).u16(XfGeneral).u8(cell.number != 0).u8(0));
        return;
    }
}

QByteArray worksheet(const Sheet &sheet, const SheetPage &page, bool first, SharedStrings &strings)
{
    QByteArray stream;
    const int columns = int(sheet.headers.size());
    appendBof(stream, 0x0010);
    for (int column = 0; column < columns; ++column) {
        // Widths are in 1/256 of a character: 10.5 becomes 2688. The cap at 255 gives 65280, which
        // still fits in 16 bits.
        const auto width = quint16(std::min(255.0, SheetLimits::columnWidth(sheet, column)) * 256);
        appendRecord(stream, rtColInfo, Bytes().u16(column).u16(column).u16(width).u16(XfGeneral).u16(0).u16(0));
    }
    // One past the last row used, with the header counted: 10 data rows give 11. Without columns
    // nothing is written, so the range is empty.
    const quint32 rows = columns > 0 ? quint32(page.rowCount + 1) : 0;
    appendRecord(stream, rtDimensions, Bytes().u32(0).u32(rows).u16(0).u16(quint16(columns)).u16(0));

    if (columns > 0) {
        // Each page repeats the header in its row 0, which is why the data rows start at 1.
        for (int column = 0; column < columns; ++column)
            appendLabel(stream, 0, quint16(column), XfBold,
                        strings.indexOf(SheetLimits::workbookText(sheet.headers.at(column))));
    }
    for (qsizetype i = 0; i < page.rowCount && columns > 0; ++i) {
        const SheetRow &row = sheet.rows.at(page.firstRow + i);
        // Row numbers have 16 bits, so a page may hold at most 65535 data rows below its header.
        const auto rowIndex = quint16(i + 1);
        // A short row simply ends early, and cells beyond the last header are left out.
        const int cells = std::min(columns, int(row.cells.size()));
        for (int column = 0; column < cells; ++column)
            appendCell(stream, rowIndex, quint16(column), row.cells.at(column), row.isGroupLabel, strings);
    }

    // Grid lines, headings and zeros shown; the first sheet is the selected one.
    const quint16 options = first ? 0x06B6 : 0x00B6;
    appendRecord(stream, rtWindow2, Bytes().u16(options).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0));
    appendRecord(stream, rtEof, QByteArray());
    return stream;
}

} // namespace

QByteArray Biff8Workbook::stream(const Sheet &sheet)
{
    // Checked before anything is built, so a sheet that is too wide costs no work and leaves no
    // partial result.
    if (sheet.headers.size() > MaxColumns)
        throw TuckloError(QStringLiteral("A sheet of this format holds at most %1 columns.").arg(MaxColumns));

    const QVector<SheetPage> pages = pagesOf(sheet, MaxRowsPerSheet);
    // One pool for all pages: the header texts of the second page get the same indexes as those of
    // the first.
    SharedStrings strings;
    QVector<QByteArray> worksheets;
    for (qsizetype i = 0; i < pages.size(); ++i)
        worksheets.append(worksheet(sheet, pages.at(i), i == 0, strings));

    QByteArray stream;
    QVector<qsizetype> sheetOffsetFields;
    // Has to follow the last worksheet() call, because it writes the string table and a string
    // added later would be missing from it.
    appendGlobals(stream, pages, sheetOffsetFields, strings);
    for (qsizetype i = 0; i < worksheets.size(); ++i) {
        // The stream's size before the append is where this worksheet will start. Writing over the
        // zero field moves nothing, so the positions already stored in EXTSST stay right. data()
        // is fetched anew in each pass because append() may move the buffer.
        qToLittleEndian(quint32(stream.size()), stream.data() + sheetOffsetFields.at(i));
        stream.append(worksheets.at(i));
    }
    return stream;
}
