/*
 * Turns a sheet into tab-separated UTF-8 lines and writes them through an atomic file. write()
 * collects the fields of a line, joins them into a byte chunk and hands the chunk over whenever it
 * has grown large enough. Nothing takes the place of the target before the final commit.
 */
#include "TextSheetWriter.h"

#include "common/AtomicFile.h"
#include "common/TuckloError.h"

#include <QDateTime>

namespace {

QString oneLine(const QString &text)
{
    QString line = text;
    // Done before the loop, which would turn such a pair into two spaces.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : line) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return line;
}

QString dateTimeText(double days)
{
    // Rounded to the second, as spreadsheets show such a time; no time zones involved.
    static const QDateTime dayZero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // 1.5 days are 129600 seconds, which gives "1899-12-31 12:00:00".
    return dayZero.addSecs(qRound64(days * 86400.0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString TextSheetWriter::fieldText(const SheetCell &cell)
{
    switch (cell.kind) {
    case SheetCell::Kind::Empty:
        return {};
    case SheetCell::Kind::Text:
        return oneLine(cell.text);
    case SheetCell::Kind::Integer:
        return QString::number(qint64(cell.number));
    case SheetCell::Kind::Decimal:
        return QString::number(cell.number, 'f', 2);
    case SheetCell::Kind::Boolean:
        return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case SheetCell::Kind::DateTime:
        return dateTimeText(cell.number);
    }
    return {};
}

void TextSheetWriter::write(const Sheet &sheet, const QString &path)
{
    AtomicFileWriter file(path, FileAccess::AsUsual);
    const auto fail = [&] { throw TuckloError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())); };
    if (!file.open())
        fail();

    constexpr qsizetype FlushAt = 1 << 20;
    QByteArray chunk;
    QStringList fields;
    const auto endLine = [&] {
        chunk += fields.join(QLatin1Char('\t')).toUtf8();
        chunk += '\n';
        fields.clear();
        // The chunk is checked after whole lines, so it can exceed 1 MiB by part of a line, and
        // memory use does not grow with the number of rows.
        if (chunk.size() >= FlushAt) {
            if (!file.write(chunk))
                fail();
            chunk.clear();
        }
    };

    for (const QString &header : sheet.headers)
        fields.append(oneLine(header));
    endLine();
    for (const SheetRow &row : sheet.rows) {
        // The headers set the number of fields: short rows are filled up with empty ones and cells
        // past the last header are left out, so each line has the same number of tabs.
        for (qsizetype column = 0; column < sheet.headers.size(); ++column)
            fields.append(column < row.cells.size() ? fieldText(row.cells.at(column)) : QString());
        endLine();
    }
    // Writes what is left below the flush size; without it the last lines would be missing.
    if (!file.write(chunk) || !file.commit())
        fail();
}
