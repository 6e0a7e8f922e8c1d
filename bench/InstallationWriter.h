#pragma once

#include "common/DateTimeNumber.h"
#include "store/ContainerStore.h"
#include "tests/app/PortableInstall.h"

#include <QDateTime>
#include <QDir>
#include <QString>

#include <cstdio>

// Writes the history of a scratch installation for the scripts in bench/ that time the
// real program: n distinct texts of about 210 characters, the help item counted as added.
namespace InstallationWriter {

inline QString scriptItemText(int n)
{
    QString text =
        QStringLiteral("Snippet %1: the build on the shared machine ran out of disk at the link step; ").arg(n);
    while (text.size() < 210)
        text += QStringLiteral("clean folder %1 first. ").arg(n % 977 + text.size());
    return text.left(210);
}

// `tucklo_bench --write-history SETTINGS_FOLDER N`: returns the exit status.
inline int writeHistory(const QString &settingsFolder, int n)
{
    QDir().mkpath(settingsFolder);
    writeSettingsInto(settingsFolder, {}, true);
    ItemTable table;
    ContainerStore store(table, settingsFolder);
    store.load();
    QVector<ItemRecord> rows;
    rows.reserve(n);
    const QDateTime firstCopy(QDate(2026, 1, 5), QTime(9, 0));
    for (int i = 1; i <= n; ++i) {
        ItemRecord record;
        record.id = i;
        // As the program records a copied line: the line is its caption, the time a whole
        // millisecond, the size that of the text.
        const QString text = scriptItemText(i);
        record.theContent = text;
        record.caption = text;
        record.lastUsed = DateTimeNumber::fromDateTime(firstCopy.addSecs(i * 30));
        record.applicationName = QStringLiteral("editor");
        record.copiedFrom = QStringLiteral("notes.txt - Editor");
        record.itemSize = text.size() / 1024.0;
        record.timesUsed = 1;
        rows.append(record);
    }
    table.adopt(std::move(rows), n + 1);
    if (!store.saveContainer()) {
        std::fprintf(stderr, "the container could not be written in %s\n", qPrintable(settingsFolder));
        return 1;
    }
    return 0;
}

} // namespace InstallationWriter
