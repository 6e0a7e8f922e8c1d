/*
 * Builds the JSON for the item table and the settings, choosing each item value's JSON type from
 * its column definition and masking secret settings.
 */
#include "JsonExport.h"

#include "common/DateTimeNumber.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

namespace {
// Date-times are held as numbers and become text with milliseconds. A type outside the listed
// cases gives JSON null.
QJsonValue toJson(const FieldDef &field, const QVariant &value)
{
    switch (field.type) {
    case FieldType::Boolean:
        return value.toBool();
    case FieldType::DateTime:
        return DateTimeNumber::toDateTime(value.toDouble()).toString(Qt::ISODateWithMs);
    case FieldType::AutoInc:
    case FieldType::Integer32:
    case FieldType::Integer64:
        return value.toLongLong();
    case FieldType::Float:
        return value.toDouble();
    case FieldType::WideString:
    case FieldType::WideMemo:
        return value.toString();
    }
    return QJsonValue();
}
} // namespace

QJsonArray itemsToJson(const QVector<ItemRecord> &rows)
{
    // The column index serves both this list and fieldValue(), so the two must keep the same
    // order.
    const QList<FieldDef> &fields = itemTableFields();
    QJsonArray items;
    for (const ItemRecord &record : rows) {
        QJsonObject item;
        for (int column = 0; column < fields.size(); ++column)
            item.insert(fields[column].name, toJson(fields[column], fieldValue(record, column)));
        items.append(item);
    }
    return items;
}

QJsonObject settingsToJson(const SettingsStore &settings)
{
    QJsonObject sections;
    for (const QString &section : settings.sectionNames()) {
        QJsonObject keys;
        for (const auto &[key, value] : settings.entries(section)) {
            // An empty secret is shown as empty, so the output still tells whether one is set.
            const bool hidden = isSecretSetting(section, key) && !value.isEmpty();
            keys.insert(key, hidden ? QStringLiteral("***") : value);
        }
        sections.insert(section, keys);
    }
    return sections;
}
