#pragma once

#include "store/ItemRecord.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

class SettingsStore;

// One object per item keyed by the column names: numbers as numbers, flags as booleans,
// date-times as ISO 8601 local time.
QJsonArray itemsToJson(const QVector<ItemRecord> &rows);
// Sections as objects of keys and their stored values; secrets show as "***".
QJsonObject settingsToJson(const SettingsStore &settings);
