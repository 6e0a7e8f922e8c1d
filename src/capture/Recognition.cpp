/*
 * Turns clipboard text, HTML blocks and rich text into captions, source addresses and text with
 * uniform line ends, and tells links and e-mail addresses from other text. The functions keep no
 * state between calls. HTML passes through a chain: HtmlCaption finds the markup, HtmlToPlainText
 * strips tags and then decodes entities, and the first remaining line is the caption. A CR LF
 * pair, a lone CR and a lone LF each end one line, and every function that splits, joins or
 * measures lines must keep to that same rule.
 */
#include "Recognition.h"

#include "RtfReader.h"

#include "common/TuckloError.h"

#include <array>

namespace {

constexpr QChar Cr = u'\r';
constexpr QChar Lf = u'\n';
constexpr qsizetype MaxCaptionLength = 255;

bool isBlankOrControl(QChar c)
{
    // Everything up to the space counts, so TAB, CR and LF are trimmed too; a no-break space
    // (U+00A0) is not.
    return c.unicode() <= 0x20;
}

// The characters allowed on either side of the "@" of an address.
bool isAddressCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'-' || u == u'.' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z')
        || (u >= u'a' && u <= u'z');
}

// An empty text passes, so the caller has to check for missing parts itself.
bool allAddressCharacters(QStringView text)
{
    for (const QChar c : text) {
        if (!isAddressCharacter(c))
            return false;
    }
    return true;
}

// "Name <address>" or "<address>" becomes "address"; other texts stay as they are.
QStringView withoutDisplayName(QStringView text)
{
    if (!text.endsWith(u'>'))
        return text;
    const QStringView inner = text.chopped(1);
    const qsizetype open = inner.indexOf(u'<');
    // A closing ">" without an opening "<" is merely dropped.
    return open < 0 ? inner : inner.mid(open + 1);
}

// A TAB is dropped when another TAB or a tag follows it: indentation of the markup.
bool isLayoutTab(const QString &text, qsizetype i)
{
    return text[i] == u'\t' && i + 1 < text.size() && (text[i + 1] == u'\t' || text[i + 1] == u'<');
}

QString textOutsideTags(const QString &html)
{
    QString collected;
    collected.reserve(html.size());
    bool insideTag = false;
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        if (c == u'<') {
            insideTag = true;
        } else if (c == u'>') {
            // A fragment cut inside a tag, such as "class=x>Hello", yields "Hello" instead of
            // showing the attribute as text.
            if (insideTag)
                insideTag = false;
            else
                collected.clear(); // the end of a tag that began before the text
        } else if (!insideTag && !isLayoutTab(html, i)) {
            collected += c;
        }
    }
    return collected;
}

// One pass per entity, "&amp;" last, so that an encoded ampersand is decoded only once.
void decodeBasicEntities(QString &text)
{
    static const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 5> entities{{
        {QLatin1StringView("&quot;"), QLatin1StringView("\"")},
        {QLatin1StringView("&apos;"), QLatin1StringView("'")},
        {QLatin1StringView("&gt;"), QLatin1StringView(">")},
        {QLatin1StringView("&lt;"), QLatin1StringView("<")},
        {QLatin1StringView("&amp;"), QLatin1StringView("&")},
    }};
    // "&amp;lt;" becomes "&lt;" in the last pass and stays so; with "&amp;" first it would end as
    // "<".
    for (const auto &[entity, character] : entities)
        text.replace(entity, character);
}

// The text of a byte block up to its first zero byte, decoded from UTF-8.
QString decodeUpToZero(const QByteArray &block)
{
    const qsizetype zero = block.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? block : block.first(zero));
}

} // namespace

bool IsLink(QStringView text)
{
    static const std::array<QLatin1StringView, 4> prefixes{QLatin1StringView("ftp://"), QLatin1StringView("https://"),
                                                           QLatin1StringView("http://"), QLatin1StringView("www.")};
    for (const QLatin1StringView prefix : prefixes) {
        if (text.startsWith(prefix, Qt::CaseSensitive))
            return true;
    }
    return false;
}

bool IsEmailAddress(QStringView text)
{
    const QStringView address = withoutDisplayName(text);
    const qsizetype at = address.indexOf(u'@');
    if (at < 0)
        return false;
    const QStringView local = address.first(at);
    const QStringView domain = address.sliced(at + 1);
    // Five characters is the shortest domain accepted: "ab.cd" passes and "a.bc" does not.
    if (local.isEmpty() || domain.size() < 5)
        return false;
    const qsizetype dot = domain.indexOf(u'.');
    // At least two characters must follow the first dot.
    if (dot < 0 || dot + 1 > domain.size() - 2)
        return false;
    // The split was at the first "@"; a second one lies in the domain and is refused here.
    return allAddressCharacters(local) && allAddressCharacters(domain);
}

QString HtmlToPlainText(const QString &html)
{
    if (html.isEmpty())
        return QString();
    QString text = html;
    const QString crLf = QStringLiteral("\r\n");
    // Break tags become line ends before the tags are stripped; afterwards nothing would show
    // where the lines ended.
    for (const char *breakTag : {"<br>", "<br/>", "<br />"})
        text.replace(QLatin1StringView(breakTag), crLf, Qt::CaseSensitive);
    // Stripping comes before decoding, so an encoded "&lt;b&gt;" survives as the visible text
    // "<b>" and is not taken for a tag.
    QString collected = textOutsideTags(text);
    decodeBasicEntities(collected);
    return TrimBlanksAndControls(collected);
}

QString HtmlCaption(const QStringList &blockLines)
{
    qsizetype first = 0;
    // Skips the header lines before the markup. Without a line that begins with "<html" the
    // caption is empty.
    while (first < blockLines.size() && blockLines[first].left(5).toLower() != QLatin1StringView("<html"))
        ++first;
    if (first == blockLines.size())
        return QString();

    QString html = JoinLinesCrLf(blockLines.mid(first));
    const qsizetype body = html.indexOf(QLatin1StringView("<body"), 0, Qt::CaseInsensitive);
    // Drops the head, whose title and style text would otherwise be read as caption. The cut falls
    // before "<body", so the whole tag is stripped later.
    if (body >= 0)
        html = html.sliced(body);

    const QString plain = HtmlToPlainText(html);
    if (TrimBlanksAndControls(plain).isEmpty())
        return QString();
    // The check above guarantees a first line, which constFirst needs; as the text is trimmed,
    // that line is not blank either.
    return SplitLines(plain).constFirst().left(MaxCaptionLength);
}

QString HtmlSourceUrl(const QStringList &blockLines)
{
    for (const QString &line : blockLines) {
        // The header ends where markup begins, so a matching text inside the page is not taken for
        // its address.
        if (line.startsWith(u'<'))
            break;
        if (line.toLower().contains(QLatin1StringView("sourceurl:")))
            return line.mid(10); // the value follows the key and its colon
    }
    return QString();
}

// A missing key gives -1, while a value that is no number throws. For the key "StartHTML" the line
// "StartHTML:0000000105" gives 105.
int HtmlHeaderOffset(const QStringList &blockLines, const QString &key)
{
    const QString needle = key.toLower() + u':';
    for (const QString &line : blockLines) {
        if (!line.toLower().contains(needle))
            continue;
        const QString value = line.mid(needle.size());
        bool ok = false;
        const int offset = value.toInt(&ok);
        if (!ok)
            throw TuckloError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        return offset;
    }
    return -1;
}

QString ReadHtmlBlock(const QByteArray &block)
{
    // Trimming follows the joining, so the CR LF put after the last line goes as well.
    QString text = TrimBlanksAndControls(JoinLinesCrLf(SplitLines(decodeUpToZero(block))));
    const QLatin1StringView endTag("</html>");
    const qsizetype end = text.indexOf(endTag, 0, Qt::CaseInsensitive);
    // Whatever follows the first closing tag is cut off; a block without one is kept whole.
    if (end >= 0)
        text.truncate(end + endTag.size());
    return text;
}

QString ReadRichTextBlock(const QByteArray &block)
{
    // Not trimmed, unlike an HTML block: a text that is not empty ends with CR LF.
    return JoinLinesCrLf(SplitLines(decodeUpToZero(block)));
}

QString RichTextCaption(const QString &rtf)
{
    const QString plain = RtfReader::read(rtf).plainText;
    for (const QString &line : SplitLines(plain)) {
        const QString trimmed = TrimBlanksAndControls(line);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}

// "a\r\n\nb" gives "a", an empty line and "b". An empty text gives no lines at all, so callers
// must not assume a first one.
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != Cr && c != Lf)
            continue;
        lines.append(text.sliced(start, i - start));
        // Steps over the LF of a pair, which would otherwise add an empty line.
        if (c == Cr && i + 1 < text.size() && text[i + 1] == Lf)
            ++i;
        start = i + 1;
    }
    // A break at the very end closes the last line without starting another.
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

QString JoinLinesCrLf(const QStringList &lines)
{
    QString text;
    qsizetype size = 0;
    // Two more for each line's CR LF, the last line included, so the text is reserved at its exact
    // final size.
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += QLatin1StringView("\r\n");
    }
    return text;
}

QString WithCrLfAfterEveryLine(const QString &text)
{
    // Normalizing can only add characters, so an equal length proves that nothing needs changing
    // and spares the copy.
    const qsizetype length = CrLfJoinedLength(text);
    if (length == text.size())
        return text; // every break is a CR LF already, the last line included
    QString result;
    result.reserve(length);
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (chars[i] != Cr && chars[i] != Lf)
            continue;
        result.append(chars + start, i - start);
        result.append(QLatin1StringView("\r\n"));
        if (chars[i] == Cr && i + 1 < size && chars[i + 1] == Lf)
            ++i;
        start = i + 1;
    }
    // The last line had no break of its own and gets one here, matching the two characters
    // CrLfJoinedLength adds for it.
    if (start < size) {
        result.append(chars + start, size - start);
        result.append(QLatin1StringView("\r\n"));
    }
    return result;
}

qsizetype CrLfJoinedLength(const QString &text)
{
    // Every lone CR and every lone LF grows by one; counted without branches, as this runs
    // over copies of many megabytes.
    const auto *chars = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    qsizetype crs = 0;
    qsizetype lfs = 0;
    qsizetype pairs = 0;
    char16_t previous = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        crs += c == u'\r';
        lfs += c == u'\n';
        // A pair is counted at its LF, and only when a CR stands directly before it.
        pairs += (c == u'\n') & (previous == u'\r');
        previous = c;
    }
    // "a\rb\nc" has 5 characters, one lone CR and one lone LF, which makes 7; the unclosed last
    // line adds 2, giving 9.
    qsizetype length = size + (crs - pairs) + (lfs - pairs);
    if (size > 0 && previous != u'\r' && previous != u'\n')
        length += 2;
    return length;
}

// Stops at the first break, so the cost depends on the first line and not on the whole text. An
// empty text gives an empty line, where SplitLines gives none.
QString FirstLine(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == Cr || text[i] == Lf)
            return text.left(i);
    }
    return text;
}

QString TrimBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text[begin]))
        ++begin;
    // The bound at begin keeps a text of nothing but blanks from crossing over; it comes out
    // empty.
    while (end > begin && isBlankOrControl(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}
