/*
 * Turns the bytes browsers offer into text, and HTML text into a clipboard block with offsets.
 * Decoding looks for a byte-order mark first and, without one, judges the encoding by zero bytes
 * and UTF-8 validity. Building cuts the fragment out of a document, unifies its line breaks,
 * encodes it and only then measures, since the offsets count bytes of the finished block. The two
 * halves share no state; building expects text that is already decoded.
 */
#include "HtmlClipboardFormat.h"

#include "CrLfLineBreaks.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QByteArray crlf = QByteArrayLiteral("\r\n");

QByteArray offsetLine(const char *key, qsizetype offset)
{
    // Ten digits hold any offset below 10,000,000,000, which keeps the width fixed.
    return QByteArray(key) + QByteArray::number(offset).rightJustified(10, '0') + crlf;
}

// The inner HTML of the first element matched by openTag, up to the last of closeTags
// that follows it (or the end of the text).
QString innerHtml(const QString &html, const QRegularExpressionMatch &open, const QStringList &closeTags)
{
    const qsizetype start = open.capturedEnd();
    // The tags are tried in order of preference: a body that is never closed ends at the last
    // closing html tag. Taking the last match keeps an earlier one, say inside a script, from
    // cutting the text short.
    for (const QString &closeTag : closeTags) {
        const QRegularExpression close(QStringLiteral("</%1\\s*>").arg(closeTag),
                                       QRegularExpression::CaseInsensitiveOption);
        qsizetype end = -1;
        for (auto it = close.globalMatch(html, start); it.hasNext();)
            end = it.next().capturedStart();
        if (end >= 0)
            return html.mid(start, end - start);
    }
    return html.mid(start);
}

// Only a meta tag at the very start is dropped; one further in stays.
QString stripLeadingCharsetMeta(const QString &html)
{
    static const QRegularExpression meta(QStringLiteral("\\A\\s*<meta\\b[^>]*charset[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = meta.match(html);
    return match.hasMatch() ? html.mid(match.capturedEnd()) : html;
}

QString decodeUtf16(const QByteArray &bytes, qsizetype skip, bool bigEndian)
{
    // Clearing the lowest bit drops an odd byte at the end, so 7 bytes after the mark give 3
    // units.
    const QByteArray units = bytes.mid(skip, (bytes.size() - skip) & ~qsizetype(1));
    QStringDecoder decoder(bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
                           QStringDecoder::Flag::Stateless);
    return decoder(units);
}

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(bytes); // decodes lazily; the error shows once converted
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

QString decodeWithoutMark(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray upToNul = nul < 0 ? bytes : bytes.left(nul);
    // Browsers' HTML and URLs begin with an ASCII character, whose zero high byte shows
    // UTF-16 at once; text without any ASCII character, such as CJK in UTF-16, is rarely
    // valid UTF-8.
    const bool asciiInUtf16First = bytes.size() >= 2 && (bytes.at(0) == '\0') != (bytes.at(1) == '\0');
    // An odd length speaks against UTF-16, so such bytes are read as UTF-8 even when they are not
    // valid.
    if (!asciiInUtf16First && (isValidUtf8(upToNul) || bytes.size() % 2 != 0))
        return QString::fromUtf8(upToNul);

    // ASCII has its zero byte second in little-endian and first in big-endian. The text ab as 61
    // 00 62 00 has two zeros at odd positions and reads as little-endian, as does a tie.
    qsizetype zerosAtEven = 0, zerosAtOdd = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\0')
            ++(i % 2 ? zerosAtOdd : zerosAtEven);
    }
    return decodeUtf16(bytes, 0, zerosAtEven > zerosAtOdd);
}

} // namespace

QString decodeBrowserText(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = decodeUtf16(bytes, 2, false);
    else if (bytes.startsWith("\xFE\xFF"))
        text = decodeUtf16(bytes, 2, true);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = decodeWithoutMark(bytes);
    // Needed for the branches with a mark and for UTF-16, where the bytes were not cut at a NUL
    // beforehand.
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString htmlFragmentOf(const QString &html)
{
    static const QRegularExpression bodyTag(QStringLiteral("<body(?:\\s[^>]*)?>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression htmlTag(QStringLiteral("<html(?:\\s[^>]*)?>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression headElement(QStringLiteral("<head(?:\\s[^>]*)?>.*</head\\s*>"),
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);

    if (const QRegularExpressionMatch body = bodyTag.match(html); body.hasMatch())
        return innerHtml(html, body, {QStringLiteral("body"), QStringLiteral("html")});
    // Without a body tag the head has to be removed here, or its title and styles would land in
    // the fragment.
    if (const QRegularExpressionMatch root = htmlTag.match(html); root.hasMatch())
        return innerHtml(html, root, {QStringLiteral("html")}).remove(headElement);
    return stripLeadingCharsetMeta(html);
}

QByteArray buildHtmlFormatBlock(const QString &htmlFragmentOrDocument, const QString &sourceUrl)
{
    // Each LF that becomes CR LF adds a byte, so this must come before the sizes are taken.
    const QByteArray fragment = withCrLfLineBreaks(htmlFragmentOf(htmlFragmentOrDocument)).toUtf8();
    const QByteArray beforeFragment = "<html>" + crlf + "<body>" + crlf + "<!--StartFragment-->" + crlf;
    const QByteArray afterFragment = crlf + "<!--EndFragment-->" + crlf + "</body>" + crlf + "</html>";

    QByteArray sourceLine;
    // Only the first line is used, because a line break in the URL would add lines to the header.
    const QString url = sourceUrl.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!url.isEmpty())
        sourceLine = "SourceURL:" + url.toUtf8() + crlf;

    const auto header = [&](qsizetype startHtml, qsizetype endHtml, qsizetype startFragment, qsizetype endFragment) {
        return "Version:0.9" + crlf + offsetLine("StartHTML:", startHtml) + offsetLine("EndHTML:", endHtml)
            + offsetLine("StartFragment:", startFragment) + offsetLine("EndFragment:", endFragment) + sourceLine;
    };
    // The offsets are zero-padded to a fixed width, so the header's length does not
    // depend on them.
    const qsizetype startHtml = header(0, 0, 0, 0).size();
    // Without a source line the header is 105 bytes, so a 4-byte fragment runs from 143 to 147 and
    // the block ends at 185.
    const qsizetype startFragment = startHtml + beforeFragment.size();
    const qsizetype endFragment = startFragment + fragment.size();
    const qsizetype endHtml = endFragment + afterFragment.size();

    return header(startHtml, endHtml, startFragment, endFragment) + beforeFragment + fragment + afterFragment;
}
