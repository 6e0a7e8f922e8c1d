/*
 * Turns string lists into single texts and back, in two forms. In the comma form, join quotes just
 * the items that need it, and split walks the text with one position that readQuoted, readPlain
 * and skipBlanks move forward. The ticked form puts a length before each item instead, so its
 * items need no quoting.
 */
#include "CommaText.h"

namespace {

constexpr QChar Quote = u'"';
constexpr QChar Comma = u',';

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

bool needsQuotes(const QString &item)
{
    for (const QChar c : item) {
        if (isBlank(c) || c == Comma || c == Quote)
            return true;
    }
    return false;
}

QString quoted(const QString &item)
{
    QString result = item;
    result.replace(Quote, QStringLiteral("\"\""));
    return Quote + result + Quote;
}

// Reads a quoted item starting at the opening quote; a doubled quote stands for one.
// A missing closing quote ends the item at the end of the text.
QString readQuoted(const QString &text, qsizetype &pos)
{
    QString item;
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c != Quote) {
            item += c;
        } else if (pos < text.size() && text[pos] == Quote) {
            item += Quote;
            ++pos;
        } else {
            break;
        }
    }
    return item;
}

QString readPlain(const QString &text, qsizetype &pos)
{
    const qsizetype start = pos;
    // A quote inside a plain item is an ordinary character: split opens a quoted item only when
    // the quote is its first character.
    while (pos < text.size() && !isBlank(text[pos]) && text[pos] != Comma)
        ++pos;
    return text.mid(start, pos - start);
}

void skipBlanks(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
}

} // namespace

namespace CommaText {

QString join(const QStringList &items)
{
    // Joined plainly, one empty item would give an empty text, which split reads as no items at
    // all.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(items.size());
    for (const QString &item : items)
        parts << (needsQuotes(item) ? quoted(item) : item);
    return parts.join(Comma);
}

QStringList split(const QString &text)
{
    QStringList items;
    qsizetype pos = 0;
    skipBlanks(text, pos);
    // Each pass moves forward: pos stands on a non-blank, and if that is a comma, readPlain yields
    // an empty item and the comma is then passed. So "a,,b" gives "a", "" and "b".
    while (pos < text.size()) {
        items << (text[pos] == Quote ? readQuoted(text, pos) : readPlain(text, pos));
        skipBlanks(text, pos);
        if (pos < text.size() && text[pos] == Comma) {
            // A comma that ends the text still separates: an empty last item follows it.
            if (pos + 1 == text.size())
                items << QString();
            ++pos;
            skipBlanks(text, pos);
        }
    }
    return items;
}

} // namespace CommaText

namespace TickedCaptions {

QString text(const QStringList &tickedItems)
{
    if (tickedItems.isEmpty())
        return QString();
    QString result = QStringLiteral(";");
    for (const QString &item : tickedItems)
        result += QString::number(item.size()) + u':' + item;
    return result;
}

QStringList tickedItems(const QString &text)
{
    QStringList items;
    if (!text.startsWith(u';'))
        return items;
    qsizetype pos = 1;
    while (pos < text.size()) {
        const qsizetype colon = text.indexOf(u':', pos);
        if (colon < 0)
            break;
        bool ok = false;
        const qlonglong length = QStringView(text).mid(pos, colon - pos).toLongLong(&ok);
        // Subtracting here avoids a sum that a huge length could overflow. In ";4:.txt4:.xml" the
        // first colon is at 2, so 13 - 2 - 1 = 10 characters remain, 4 fits, and pos moves on to
        // 7.
        if (!ok || length < 0 || length > text.size() - colon - 1)
            break;
        items << text.mid(colon + 1, length);
        pos = colon + 1 + length;
    }
    return items;
}

} // namespace TickedCaptions
