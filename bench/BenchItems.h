#pragma once

#include "store/ItemRecord.h"
#include "store/ItemTable.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

// Realistic history items for the benchmarks: text of about 300 characters.
namespace BenchItems {

inline QString itemText(int n)
{
    QString text = QStringLiteral("Meeting notes %1: we agreed to move the release to next week\r\n").arg(n);
    while (text.size() < 300)
        text += QStringLiteral("and to look again at item %1 of the open list before then. ").arg(n + text.size());
    return text + QStringLiteral("\r\n");
}

inline ItemRecord textItem(int n)
{
    ItemRecord record;
    record.theContent = itemText(n);
    record.caption = record.theContent.toString().section(QStringLiteral("\r\n"), 0, 0);
    record.lastUsed = 45000 + n / 1000.0;
    record.copiedFrom = QStringLiteral("Editor - notes.txt");
    record.applicationName = QStringLiteral("editor");
    record.itemSize = record.theContent.size() / 1024.0;
    record.timesUsed = 1;
    return record;
}

// Peak and current resident memory of the process, in megabytes.
inline void reportMemory(benchmark::State &state)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        const auto value = [&line] { return std::stod(line.substr(line.find(':') + 1)) / 1024.0; };
        if (line.rfind("VmHWM:", 0) == 0)
            state.counters["peak_rss_MB"] = value();
        else if (line.rfind("VmRSS:", 0) == 0)
            state.counters["rss_MB"] = value();
    }
}

// Fills the table with n text items numbered from firstNumber, IDs 1 to n, as one load.
inline void fillWithTextItems(ItemTable &table, int n, int firstNumber = 1)
{
    QVector<ItemRecord> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        rows.append(textItem(firstNumber + i));
        rows.back().id = i + 1;
    }
    table.adopt(std::move(rows), n + 1);
}

// Spreads `count` favourites evenly over the table, each used a few times, as the quick
// menu and the side bar find them.
inline void markFavourites(ItemTable &table, int count)
{
    const int n = table.count();
    for (int i = 0; i < n; i += std::max(1, n / count)) {
        ItemRecord record = table.at(i);
        record.favorite = true;
        record.timesUsed = 1 + i % 17;
        table.post(record);
    }
}
} // namespace BenchItems
