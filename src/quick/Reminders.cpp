/*
 * Connects the schedule with what the user sees of a reminder. When reminders fall due, present()
 * sends a desktop notice for each of the new ones, makes the window the first time it is needed
 * and hands it the full due list. The toggle goes the other way: it edits the table and asks for
 * the moment through a dialog.
 */
#include "Reminders.h"

#include "ReminderEdits.h"
#include "ReminderSchedule.h"
#include "ReminderWindow.h"
#include "TfrmReminder.h"

#include "common/FirstLine.h"
#include "common/Translate.h"
#include "platform/Clock.h"
#include "platform/DesktopNotifier.h"
#include "store/ItemTable.h"

Reminders::Reminders(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)),
      m_schedule(std::make_unique<ReminderSchedule>(m_parts.table, m_parts.clock))
{
    connect(m_schedule.get(), &ReminderSchedule::remindersDue, this, &Reminders::present);
}

Reminders::~Reminders()
{
    // The window has no parent, so it is deleted here, while the schedule it refers to still
    // exists; the members go only after this body.
    delete m_window;
}

ReminderWindow *Reminders::window() const
{
    return m_window;
}

void Reminders::toggle(qint64 id)
{
    ReminderEdits::toggle(
        m_parts.table, id, m_parts.clock.now(), [this](const QDateTime &proposed) -> std::optional<QDateTime> {
            // Runs when ReminderEdits asks for a moment; an empty result says that the user did
            // not accept the dialog.
            const std::unique_ptr<TfrmReminder> dialog = CreateReminder(proposed, m_parts.clock, m_parts.window);
            if (dialog->exec() != QDialog::Accepted)
                return std::nullopt;
            return dialog->when();
        });
}

void Reminders::present(const QList<qint64> &ids)
{
    for (qint64 id : ids) {
        if (const ItemRecord *record = m_parts.table.findById(id))
            m_parts.notifier.notify(FirstLine(record->caption), TranslateText(QStringLiteral("Now")));
    }
    if (!m_window)
        m_window = new ReminderWindow(
            ReminderWindow::Parts{m_parts.table, m_parts.icons, m_parts.clock, *m_schedule, m_parts.openItem});
    // Every due reminder, also those the user closed the window on before.
    m_window->present(m_schedule->dueIds());
}
