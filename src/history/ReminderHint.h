#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

struct ItemRecord;

// The hint of a reminder cell: the reminder's date and time and how many minutes lie
// between now and then, "14/03/2026 10:00 (33.12 minute(s) remaining)"; or "No reminder
// for this item" when none is set.
namespace ReminderHint {

QString text(const ItemRecord &record, const QDateTime &now, const QLocale &locale);

} // namespace ReminderHint
