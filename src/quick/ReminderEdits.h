#pragma once

#include <QDateTime>
#include <functional>
#include <optional>

class ItemTable;
struct ItemRecord;

// What setting, cancelling and postponing a reminder write into the item table. Each is
// posted as any edit of the grid, so it is journalled and saved the same way.
namespace ReminderEdits {

// WithReminder 4 and the moment in ReminderDate; false when the item is gone.
bool set(ItemTable &table, qint64 id, const QDateTime &when);
// WithReminder 0; ReminderDate keeps its value, to be proposed again. False when the item
// is gone; true when it had no reminder to cancel.
bool cancel(ItemTable &table, qint64 id);
// What the reminder dialog proposes: the item's ReminderDate when it holds a usable
// moment, otherwise now plus 10 minutes.
QDateTime proposedMoment(const ItemRecord &record, const QDateTime &now);

// The moment chosen in the reminder dialog; none when the user cancelled.
using AskMoment = std::function<std::optional<QDateTime>(const QDateTime &proposed)>;
// A click on the item's "Reminder" cell: an active reminder is cancelled at once;
// otherwise the user is asked for the moment, and a cancelled question leaves the item
// without a reminder. False when the item is gone.
bool toggle(ItemTable &table, qint64 id, const QDateTime &now, const AskMoment &ask);

} // namespace ReminderEdits
