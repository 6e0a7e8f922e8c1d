/*
 * Pulls plain text out of Office Open XML files by reading chosen XML parts of the ZIP archive.
 * The suffix picks one of three readers, and all parts of a document draw on one byte budget.
 * Workbooks load their shared strings before the sheets, because cells refer to them by index. A
 * malformed part throws instead of yielding half a text, so callers must be ready for TuckloError.
 */
#include "PreviewOfficeText.h"

#include "PreviewZip.h"

#include "common/TuckloError.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

constexpr qint64 MaxPartBytes = 32 * 1024 * 1024;
constexpr qint64 MaxDocumentBytes = 64 * 1024 * 1024; // all parts together
// Tiny parts hardly touch the byte budget, so their number needs a bound of its own.
constexpr int MaxParts = 2000;

// Reads one XML part. QXmlStreamReader resolves no external entities and bounds the
// expansion of internal ones, so a hostile part cannot grow without end.
class PartReader
{
public:
    PartReader(const ZipArchiveReader &archive, const QString &name, qint64 &budget)
        : m_name(name), m_xml(readPart(archive, name, budget))
    {
    }

    QXmlStreamReader &xml() { return m_xml; }

    // To be called after the read loop: atEnd() is true after an error as well as at the real end,
    // and only this tells the two apart.
    void check()
    {
        if (m_xml.hasError())
            throw TuckloError(QStringLiteral("%1 is damaged: %2").arg(m_name, m_xml.errorString()));
    }

private:
    // Static because it runs in the initialiser list, before m_xml exists. The budget is the
    // caller's variable: a 10 MB part leaves 54 of 64 MB for the next, and the limit for one part
    // stays at 32 MB until less than that remains.
    static QByteArray readPart(const ZipArchiveReader &archive, const QString &name, qint64 &budget)
    {
        const QByteArray bytes = archive.read(name, qMin(MaxPartBytes, budget));
        budget -= bytes.size();
        return bytes;
    }

    QString m_name;
    QXmlStreamReader m_xml;
};

// Paragraph text of a document or slide part: <*:t> is text, <*:p> ends a paragraph,
// <w:tab/> and <w:br/> are a tab and a line break.
QString paragraphText(const ZipArchiveReader &archive, const QString &name, qint64 &budget)
{
    PartReader part(archive, name, budget);
    QXmlStreamReader &xml = part.xml();
    QString text;
    // A paragraph with the text "Hi", a tab and the text "you" comes out as "Hi", a tab, "you" and
    // a line feed.
    while (!xml.atEnd()) {
        xml.readNext();
        // The name comes without its prefix, so w:t in a document and a:t in a slide both match.
        // The view points into the reader and must not be used once readElementText() has moved
        // on.
        const QStringView local = xml.name();
        if (xml.isStartElement()) {
            if (local == u"t")
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (local == u"tab")
                text += QLatin1Char('\t');
            else if (local == u"br")
                text += QLatin1Char('\n');
        } else if (xml.isEndElement() && local == u"p") {
            text += QLatin1Char('\n');
        }
    }
    part.check();
    return text;
}

// Part names under folder matching prefix + number + ".xml", in number order.
QStringList numberedParts(const ZipArchiveReader &archive, const QString &folder, const QString &prefix)
{
    // The anchors and escaped names keep out entries such as
    // "xl/worksheets/_rels/sheet1.xml.rels".
    const QRegularExpression pattern(QStringLiteral("^%1%2(\\d+)\\.xml$")
                                         .arg(QRegularExpression::escape(folder), QRegularExpression::escape(prefix)));
    QStringList parts;
    for (const QString &name : archive.entryNames()) {
        if (pattern.match(name).hasMatch())
            parts << name;
    }
    if (parts.size() > MaxParts)
        throw TuckloError(QStringLiteral("The document holds too many parts to preview."));
    // Sorting by value puts "slide10.xml" after "slide2.xml"; sorting by name would put it before.
    const auto number = [&](const QString &name) { return pattern.match(name).captured(1).toULongLong(); };
    std::sort(parts.begin(), parts.end(), [&](const QString &a, const QString &b) { return number(a) < number(b); });
    return parts;
}

QStringList sharedStrings(const ZipArchiveReader &archive, qint64 &budget)
{
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    QStringList strings;
    // A workbook may do without this part, for instance when it holds only numbers, so its absence
    // is no error.
    if (!archive.contains(name))
        return strings;
    PartReader part(archive, name, budget);
    QXmlStreamReader &xml = part.xml();
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        // One entry may be split into several formatted runs: the pieces "ab" and "c" become the
        // single string "abc". An empty entry is still appended, as later indexes would shift
        // without it.
        if (xml.isStartElement() && xml.name() == u"si")
            current.clear();
        else if (xml.isStartElement() && xml.name() == u"t")
            current += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isEndElement() && xml.name() == u"si")
            strings << current;
    }
    part.check();
    return strings;
}

QString cellValue(QXmlStreamReader &xml, const QStringList &strings)
{
    // Read before the loop, because the attributes belong to the cell's start tag and are gone
    // after the next readNext().
    const QString type = xml.attributes().value(QStringLiteral("t")).toString();
    QString value;
    while (!xml.atEnd()) {
        xml.readNext();
        // Stopping at the cell's own end tag leaves the reader where sheetText can go on with the
        // next cell.
        if (xml.isEndElement() && xml.name() == u"c")
            break;
        // Values stand in <v> and inline strings in <t>; a formula's own text is skipped.
        if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t"))
            value += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // Type "s" means the value is an index from 0: "3" picks the fourth shared string. A bad or
    // outlying index gives an empty cell.
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < strings.size() ? strings.at(index) : QString();
    }
    return value;
}

QString sheetText(const ZipArchiveReader &archive, const QString &name, const QStringList &strings, qint64 &budget)
{
    PartReader part(archive, name, budget);
    QXmlStreamReader &xml = part.xml();
    QString text;
    QStringList row;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"row")
            row.clear();
        else if (xml.isStartElement() && xml.name() == u"c")
            row << cellValue(xml, strings);
        else if (xml.isEndElement() && xml.name() == u"row")
            text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    part.check();
    return text;
}

QString documentText(const ZipArchiveReader &archive, qint64 &budget)
{
    return paragraphText(archive, QStringLiteral("word/document.xml"), budget);
}

QString workbookText(const ZipArchiveReader &archive, qint64 &budget)
{
    const QStringList strings = sharedStrings(archive, budget);
    QStringList sheets;
    for (const QString &name : numberedParts(archive, QStringLiteral("xl/worksheets/"), QStringLiteral("sheet")))
        sheets << sheetText(archive, name, strings, budget);
    // Each non-empty sheet text already ends with a line feed, so the joining one leaves a blank
    // line before the next sheet.
    return sheets.join(QLatin1Char('\n'));
}

QString presentationText(const ZipArchiveReader &archive, qint64 &budget)
{
    QStringList slides;
    for (const QString &name : numberedParts(archive, QStringLiteral("ppt/slides/"), QStringLiteral("slide")))
        slides << paragraphText(archive, name, budget);
    return slides.join(QLatin1Char('\n'));
}

} // namespace

QString OfficeDocumentText(const QString &path)
{
    const ZipArchiveReader archive(path);
    const QString suffix = QFileInfo(path).suffix().toLower();
    qint64 budget = MaxDocumentBytes;
    if (suffix == QLatin1String("docx"))
        return documentText(archive, budget);
    if (suffix == QLatin1String("xlsx"))
        return workbookText(archive, budget);
    if (suffix == QLatin1String("pptx"))
        return presentationText(archive, budget);
    // Reached for suffixes that IsOpenXmlDocument does not accept either; a new document type has
    // to be added in both places.
    throw TuckloError(QStringLiteral("%1 is not a document whose text can be shown.").arg(path));
}
