#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// "DataLayout.stm" in the settings folder: the table view's layout as the grid serialises
// it, stored scrambled. The bytes are the grid's business; this file only keeps them.

// Scrambles the bytes and writes them atomically (temporary file + rename); one try.
// Throws TuckloError when the file cannot be written.
void SaveGridLayout(const QString &settingsFolder, const QByteArray &layoutBytes);

// The unscrambled bytes; nullopt when there is no layout file. Throws TuckloError when
// the file exists but cannot be read.
std::optional<QByteArray> LoadGridLayout(const QString &settingsFolder);

QString gridLayoutFilePath(const QString &settingsFolder);
