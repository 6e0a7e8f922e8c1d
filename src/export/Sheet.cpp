/*
 * Builds typed cells, fits texts to the limits of a workbook cell, picks column widths and splits
 * a sheet's rows into worksheets. The cell factories put a value in either the number or the text
 * member, and the kind tells readers of the cell which one counts. workbookText also cleans
 * worksheet names before pagesOf cuts and numbers them. Nothing here changes the sheet: a page
 * refers to its rows by index and count.
 */
#include "Sheet.h"

#include <QRegularExpression>

#include <algorithm>

SheetCell SheetCell::textCell(const QString &text)
{
    SheetCell cell;
    // An empty text gives a cell of kind Empty, not a Text cell with nothing in it.
    if (!text.isEmpty()) {
        cell.kind = Kind::Text;
        cell.text = text;
    }
    return cell;
}

SheetCell SheetCell::integerCell(qint64 value)
{
    // A double holds whole numbers exactly up to 2^53; larger values may be rounded.
    return {Kind::Integer, double(value), {}};
}

SheetCell SheetCell::decimalCell(double value)
{
    return {Kind::Decimal, value, {}};
}

SheetCell SheetCell::booleanCell(bool value)
{
    return {Kind::Boolean, value ? 1.0 : 0.0, {}};
}

SheetCell SheetCell::dateTimeCell(double daysSince1899)
{
    return {Kind::DateTime, daysSince1899, {}};
}

QString SheetLimits::workbookText(const QString &text)
{
    QString cell = text;
    if (cell.contains(QLatin1Char('\r'))) {
        // Pairs go first: replacing single carriage returns first would turn "a\r\nb" into
        // "a\n\nb".
        cell.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        cell.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    // Half a surrogate pair and the two non-characters no reader accepts in a string.
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        // A whole pair is skipped in one step, so its low half is not taken for a lone one on the
        // next round.
        if (c.isHighSurrogate() && i + 1 < cell.size() && cell.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            cell[i] = QChar::ReplacementCharacter;
    }
    if (cell.size() <= MaxCellText)
        return cell;
    qsizetype length = MaxCellText;
    // Lone halves are gone by now, so a high half in the last kept place has its partner just past
    // the cut; it is dropped too.
    if (cell.at(length - 1).isHighSurrogate())
        --length;
    cell.truncate(length);
    return cell;
}

double SheetLimits::columnWidth(const Sheet &sheet, int column)
{
    constexpr qsizetype RowsLookedAt = 200;
    constexpr double Narrowest = 8, Widest = 60;
    double width = column < sheet.headers.size() ? sheet.headers.at(column).size() + 2 : 0;
    const qsizetype rows = std::min(sheet.rows.size(), RowsLookedAt);
    for (qsizetype row = 0; row < rows; ++row) {
        const SheetRow &data = sheet.rows.at(row);
        // A group label sits in the first cell and would widen that column for no data; rows may
        // also have fewer cells than there are headers.
        if (data.isGroupLabel || column >= data.cells.size())
            continue;
        const SheetCell &cell = data.cells.at(column);
        switch (cell.kind) {
        case SheetCell::Kind::Text:
            width = std::max(width, double(cell.text.size()) + 1);
            break;
        case SheetCell::Kind::DateTime:
            width = std::max(width, 20.0);
            break;
        case SheetCell::Kind::Decimal:
        case SheetCell::Kind::Integer:
            width = std::max(width, 12.0);
            break;
        case SheetCell::Kind::Boolean:
            width = std::max(width, 9.0);
            break;
        case SheetCell::Kind::Empty:
            break;
        }
    }
    // A caption of 5 characters gives 7 and is raised to 8; a text of 100 gives 101 and is lowered
    // to 60.
    return std::clamp(width, Narrowest, Widest);
}

namespace {
// Worksheet names hold at most 31 characters and none of []:*?/\.
QString worksheetName(const QString &name, const QString &suffix)
{
    constexpr qsizetype MaxName = 31;
    QString base = name;
    base.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    if (base.trimmed().isEmpty())
        base = QStringLiteral("Sheet");
    // The base gives way to the suffix: with " (2)" it keeps 27 characters, so the page number
    // survives.
    return SheetLimits::workbookText(base).left(MaxName - suffix.size()) + suffix;
}
} // namespace

QVector<SheetPage> pagesOf(const Sheet &sheet, qsizetype maxRowsPerSheet)
{
    // maxRowsPerSheet must be at least 2; with 1 no page would take a row and the loop below would
    // not end for a sheet with rows.
    const qsizetype perPage = maxRowsPerSheet - 1; // the header row comes first on each
    QVector<SheetPage> pages;
    qsizetype first = 0;
    // The body runs once even without rows. With 10 rows and a limit of 5, the pages start at 0, 4
    // and 8 and hold 4, 4 and 2 rows.
    do {
        SheetPage page;
        page.name =
            worksheetName(sheet.name, pages.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(pages.size() + 1));
        page.firstRow = first;
        page.rowCount = std::min(perPage, sheet.rows.size() - first);
        pages.append(page);
        first += page.rowCount;
    } while (first < sheet.rows.size());
    return pages;
}
