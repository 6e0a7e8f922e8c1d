/*
 * Converts between HTML text and a clipboard block whose header gives byte offsets into the block
 * itself. Writing measures the header first, because the offsets depend on its length, and then
 * joins header, UTF-8 bytes and a closing CR LF. Reading parses the header lines, tries the HTML
 * offsets, then the fragment offsets, and falls back to everything behind the header.
 */
#include "HtmlClipboardBlock.h"

#include <QList>
#include <optional>

namespace {

const QByteArray crlf = QByteArrayLiteral("\r\n");

QByteArray offsetLine(const char *key, qsizetype offset)
{
    return QByteArray(key) + QByteArray::number(offset).rightJustified(8, '0') + crlf;
}

struct BlockHeader
{
    qsizetype end = 0; // offset of the first byte after the header lines
    std::optional<qsizetype> startHtml, endHtml, startFragment, endFragment;
};

// Header lines are "Key:value" lines of ASCII letters before the first '<'.
BlockHeader readHeader(const QByteArray &block)
{
    BlockHeader header;
    qsizetype at = 0;
    while (at < block.size() && block.at(at) != '<') {
        qsizetype lineEnd = block.indexOf('\n', at);
        if (lineEnd < 0)
            lineEnd = block.size();
        const QByteArray line = block.mid(at, lineEnd - at).trimmed();
        const qsizetype colon = line.indexOf(':');
        // A line without a key ends the header, and at still points to its start, so a body that
        // begins this way is not cut.
        if (colon <= 0)
            break;
        const QByteArray key = line.left(colon).toLower();
        bool ok = false;
        const qsizetype value = line.mid(colon + 1).toLongLong(&ok);
        // A negative or unreadable number, such as StartHTML:-1, counts as no offset, so the
        // caller moves on to its next choice.
        const std::optional<qsizetype> offset = ok && value >= 0 ? std::optional<qsizetype>(value) : std::nullopt;
        if (key == "starthtml")
            header.startHtml = offset;
        else if (key == "endhtml")
            header.endHtml = offset;
        else if (key == "startfragment")
            header.startFragment = offset;
        else if (key == "endfragment")
            header.endFragment = offset;
        at = lineEnd + 1;
    }
    // A last line without a line feed leaves at one past the end.
    header.end = qMin(at, block.size());
    return header;
}

bool usable(const std::optional<qsizetype> &start, const std::optional<qsizetype> &end, qsizetype size)
{
    return start && end && *start <= *end && *end <= size;
}

// Also strips line breaks that belonged to the HTML itself, not just the CR LF the builder adds.
QByteArray withoutClosingBreaks(QByteArray html)
{
    while (!html.isEmpty() && (html.endsWith('\0') || html.endsWith('\n') || html.endsWith('\r')))
        html.chop(1);
    return html;
}

} // namespace

QByteArray BuildHtmlClipboardBlock(const QString &html)
{
    const QByteArray body = html.toUtf8();
    const auto header = [](qsizetype start, qsizetype end) {
        return "Version:0.9" + crlf + offsetLine("StartHTML:", start) + offsetLine("EndHTML:", end)
            + offsetLine("StartFragment:", start) + offsetLine("EndFragment:", end);
    };
    // Zero-padded offsets keep the header 97 bytes long, unless a block of 100 MB or more
    // needs a ninth digit; then the header grows and the offsets follow it.
    qsizetype start = header(0, 0).size();
    // With an 8-byte body the end is 97 + 8 + 2 = 107.
    qsizetype end = start + body.size() + crlf.size();
    for (qsizetype grown = header(start, end).size(); grown != start; grown = header(start, end).size()) {
        start = grown;
        end = start + body.size() + crlf.size();
    }
    return header(start, end) + body + crlf;
}

QByteArray HtmlOfClipboardBlock(const QByteArray &block)
{
    const BlockHeader header = readHeader(block);
    const qsizetype size = block.size();
    // Offsets that point into the header are refused; otherwise header lines would come back as
    // HTML.
    if (usable(header.startHtml, header.endHtml, size) && *header.startHtml >= header.end)
        return withoutClosingBreaks(block.mid(*header.startHtml, *header.endHtml - *header.startHtml));
    if (usable(header.startFragment, header.endFragment, size) && *header.startFragment >= header.end)
        return withoutClosingBreaks(block.mid(*header.startFragment, *header.endFragment - *header.startFragment));
    return withoutClosingBreaks(block.mid(header.end));
}
