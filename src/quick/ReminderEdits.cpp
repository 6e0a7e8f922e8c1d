/*
 * Writes reminder changes into the item table by copying an item's record, altering the copy and
 * posting it whole. The click handler chooses between cancelling and asking for a moment, then
 * leaves the writing to the same two functions that serve direct calls.
 */
#include "ReminderEdits.h"

#include "ReminderSchedule.h"

#include "common/DateTimeNumber.h"
#include "store/ItemTable.h"

namespace ReminderEdits {

bool set(ItemTable &table, qint64 id, const QDateTime &when)
{
    const ItemRecord *current = table.findById(id);
    if (!current)
        return false;
    ItemRecord record = *current;
    record.reminderDate = DateTimeNumber::fromDateTime(when);
    record.withReminder = ReminderSchedule::ReminderIsSet;
    // Setting the same moment again counts as success without posting anything.
    return record == *current || table.post(record);
}

bool cancel(ItemTable &table, qint64 id)
{
    const ItemRecord *current = table.findById(id);
    if (!current)
        return false;
    // Any value other than 0 is cleared, not just the one that marks an active reminder.
    if (current->withReminder == 0)
        return true;
    ItemRecord record = *current;
    record.withReminder = 0;
    return table.post(record);
}

QDateTime proposedMoment(const ItemRecord &record, const QDateTime &now)
{
    if (ReminderSchedule::isUsableMoment(record.reminderDate))
        return DateTimeNumber::toDateTime(record.reminderDate);
    return now.addSecs(10 * 60);
}

bool toggle(ItemTable &table, qint64 id, const QDateTime &now, const AskMoment &ask)
{
    const ItemRecord *record = table.findById(id);
    if (!record)
        return false;
    // Only the flag decides here: an item flagged with an unusable date is cancelled, not asked
    // about.
    if (record->withReminder == ReminderSchedule::ReminderIsSet)
        return cancel(table, id);
    // The record pointer is not used after this call; set and cancel look the item up again by its
    // ID. An invalid moment is treated like a dismissed dialog.
    const std::optional<QDateTime> chosen = ask(proposedMoment(*record, now));
    // The dialog may have run the event loop: the item can be gone meanwhile.
    if (chosen && chosen->isValid())
        return set(table, id, *chosen);
    return cancel(table, id);
}

} // namespace ReminderEdits
