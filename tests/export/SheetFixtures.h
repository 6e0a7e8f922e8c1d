#pragma once

#include "export/Sheet.h"

#include <QDir>
#include <QString>

// Sheets the writer tests share.
namespace SheetFixtures {

// 2024-03-05 14:30:15 as days since 30 December 1899.
constexpr double MarchFifth = 45356 + (14 * 3600 + 30 * 60 + 15) / 86400.0;

// Headers and one row of every kind of cell, a group label row and a row of texts
// that need UTF-16.
inline Sheet everyKind()
{
    Sheet sheet;
    sheet.name = QStringLiteral("Items");
    sheet.headers = {QStringLiteral("Caption"),  QStringLiteral("Größe (KB)"), QStringLiteral("回数"),
                     QStringLiteral("Favorite"), QStringLiteral("Last Used"),  QStringLiteral("Notes")};
    SheetRow group;
    group.isGroupLabel = true;
    group.cells = {SheetCell::textCell(QStringLiteral("Group: Работа"))};
    sheet.rows.append(group);
    SheetRow first;
    first.cells = {SheetCell::textCell(QStringLiteral("plain text")),
                   SheetCell::decimalCell(1234.5),
                   SheetCell::integerCell(42),
                   SheetCell::booleanCell(true),
                   SheetCell::dateTimeCell(MarchFifth),
                   SheetCell()};
    sheet.rows.append(first);
    SheetRow second;
    second.cells = {SheetCell::textCell(QStringLiteral("Ελληνικά 日本語 😀")),
                    SheetCell::decimalCell(0.01),
                    SheetCell::integerCell(0),
                    SheetCell::booleanCell(false),
                    SheetCell(),
                    SheetCell::textCell(QStringLiteral("tab\there, line\r\nbreak"))};
    sheet.rows.append(second);
    return sheet;
}

// n rows of a text, a number and a date, numbered from 1.
inline Sheet numberedRows(int n)
{
    Sheet sheet;
    sheet.name = QStringLiteral("Items");
    sheet.headers = {QStringLiteral("Caption"), QStringLiteral("Times Copied"), QStringLiteral("Last Used")};
    sheet.rows.reserve(n);
    for (int i = 1; i <= n; ++i) {
        SheetRow row;
        row.cells = {SheetCell::textCell(QStringLiteral("item %1 – é").arg(i)), SheetCell::integerCell(i),
                     SheetCell::dateTimeCell(45000 + i / 1440.0)};
        sheet.rows.append(row);
    }
    return sheet;
}

// The names in a folder, hidden ones (temporary files) included.
inline QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace SheetFixtures
