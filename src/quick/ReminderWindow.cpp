/*
 * Shows the due reminders as a list and turns its buttons and keys into edits of the item table.
 * The window does not take out entries itself when the user dismisses or snoozes: the edit changes
 * the row, the schedule answers with reminderWithdrawn, and remove() drops the entry and hides the
 * window once the list is empty. New entries come in through present(). An entry and its table row
 * are tied together only by the ID kept in the entry, and the selection decides which buttons can
 * be used.
 */
#include "ReminderWindow.h"

#include "ReminderEdits.h"
#include "ReminderSchedule.h"

#include "common/FirstLine.h"
#include "common/Translate.h"
#include "history/TranslateForm.h"
#include "platform/Clock.h"
#include "store/IconList.h"
#include "store/ItemTable.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int IdRole = Qt::UserRole + 1;

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    result->setAccessibleName(caption);
    return result;
}

QString snoozeCaption(int minutes)
{
    return minutes == 60 ? TranslateText(QStringLiteral("1 hour"))
                         : TranslateText(QStringLiteral("%1 minutes")).arg(minutes);
}

} // namespace

// The parts are mostly references, so the table, the icons, the clock and the schedule have to
// outlive the window. The signals are connected last, when the widgets their slots touch exist.
ReminderWindow::ReminderWindow(Parts parts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("ReminderWindow"));
    setWindowTitle(TranslateText(QStringLiteral("Reminders")));
    setAccessibleName(windowTitle());

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvReminders"));
    m_list->setAccessibleName(TranslateText(QStringLiteral("Reminders")));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({TranslateText(QStringLiteral("Subject")), TranslateText(QStringLiteral("Due In"))});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(IconList::IconSize, IconList::IconSize));
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    m_open = button("btnOpenItem", TranslateText(QStringLiteral("Open Item")), this);
    m_dismiss = button("btnDismiss", TranslateText(QStringLiteral("Dismiss")), this);
    auto *snoozeLabel = new QLabel(TranslateText(QStringLiteral("Click Snooze to be reminded again in:")), this);
    snoozeLabel->setObjectName(QStringLiteral("lblSnooze"));
    m_snoozeTime = new QComboBox(this);
    m_snoozeTime->setObjectName(QStringLiteral("cbSnoozeTime"));
    m_snoozeTime->setAccessibleName(TranslateText(QStringLiteral("Snooze time")));
    // The minutes travel with each choice as its data, and snoozeSelected() reads them from there,
    // so the caption can be translated freely.
    for (int minutes : SnoozeMinutes)
        m_snoozeTime->addItem(snoozeCaption(minutes), minutes);
    snoozeLabel->setBuddy(m_snoozeTime);
    m_snooze = button("btnSnooze", TranslateText(QStringLiteral("Snooze")), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    auto *itemButtons = new QHBoxLayout;
    itemButtons->addWidget(m_open);
    itemButtons->addStretch();
    itemButtons->addWidget(m_dismiss);
    layout->addLayout(itemButtons);
    layout->addWidget(snoozeLabel);
    auto *snoozeRow = new QHBoxLayout;
    snoozeRow->addWidget(m_snoozeTime, 1);
    snoozeRow->addWidget(m_snooze);
    layout->addLayout(snoozeRow);
    resize(420, 280);

    connect(m_open, &QPushButton::clicked, this, &ReminderWindow::openSelected);
    connect(m_dismiss, &QPushButton::clicked, this, &ReminderWindow::dismissSelected);
    connect(m_snooze, &QPushButton::clicked, this, &ReminderWindow::snoozeSelected);
    // Activating an entry goes through the same rule as the button: with several entries selected
    // nothing opens.
    connect(m_list, &QTreeWidget::itemActivated, this, &ReminderWindow::openSelected);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &ReminderWindow::updateButtons);
    connect(&m_parts.schedule, &ReminderSchedule::reminderWithdrawn, this, &ReminderWindow::remove);
    // The table announces changes of rows that are not listed too. The entry is looked up first,
    // so for those the table is not searched at all.
    connect(&m_parts.table, &ItemTable::rowChanged, this, [this](qint64 id) {
        // A caption edited while the reminder is listed.
        QTreeWidgetItem *entry = entryOf(id);
        const ItemRecord *record = entry ? m_parts.table.findById(id) : nullptr;
        if (record)
            entry->setText(0, FirstLine(record->caption));
    });

    TranslateForm(this);
    // The list is still empty and no selection signal has come, so the buttons are disabled by
    // hand here.
    updateButtons();
}

QList<qint64> ReminderWindow::listedIds() const
{
    QList<qint64> ids;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        ids.append(m_list->topLevelItem(row)->data(0, IdRole).toLongLong());
    return ids;
}

// Adds what is not listed yet and leaves the other entries, their order and the selection alone,
// so it can be given the whole due list every time.
void ReminderWindow::present(const QList<qint64> &ids)
{
    for (qint64 id : ids)
        add(id);
    // When none of the IDs has a row in the table any more, an empty window is not brought up.
    if (m_list->topLevelItemCount() == 0)
        return;
    // A place the user already has in the list is kept. Otherwise the first entry becomes current
    // and selected, so that the buttons have something to act on.
    if (!m_list->currentItem()) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->topLevelItem(0)->setSelected(true);
    }
    if (!m_placed) {
        // The first time in the middle of the screen; after that where the user left it.
        m_placed = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            // In an available area of 1920 by 1040 at 0,0, a window of 420 by 280, not counting a
            // frame, gets its top left corner at 750,380.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
    // With the focus in the list the arrow keys, and Delete through keyPressEvent(), work at once.
    m_list->setFocus();
}

void ReminderWindow::add(qint64 id)
{
    const ItemRecord *record = m_parts.table.findById(id);
    // At most one entry per ID: present() is called with reminders that are already listed.
    if (!record || entryOf(id))
        return;
    // Giving the list as parent appends the entry and makes the list its owner. Later arrivals
    // therefore stand at the bottom.
    auto *entry = new QTreeWidgetItem(m_list);
    entry->setData(0, IdRole, id);
    entry->setText(0, FirstLine(record->caption));
    // The content type serves directly as the icon's index. With 10 icons, types 0 to 9 are used
    // as they are, while -1 or 10 falls back to the file icon.
    const int iconIndex =
        record->contentType >= 0 && record->contentType < m_parts.icons.count() ? record->contentType : int(ctFile);
    entry->setIcon(0, QIcon(QPixmap::fromImage(m_parts.icons.icon(iconIndex))));
    // The schedule's only answer to "when is it due".
    entry->setText(1, TranslateText(QStringLiteral("Now")));
}

// Runs for each withdrawn reminder, listed or not. Deleting an entry also takes it out of the
// tree, and deleting null does nothing.
void ReminderWindow::remove(qint64 id)
{
    delete entryOf(id);
    if (m_list->topLevelItemCount() == 0) {
        hide();
        return;
    }
    // When the last selected entry has gone, the current one is selected in its place, so the user
    // can dismiss one reminder after another.
    if (m_list->selectedItems().isEmpty() && m_list->currentItem())
        m_list->currentItem()->setSelected(true);
    updateButtons();
}

QTreeWidgetItem *ReminderWindow::entryOf(qint64 id) const
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *entry = m_list->topLevelItem(row);
        if (entry->data(0, IdRole).toLongLong() == id)
            return entry;
    }
    return nullptr;
}

// Gives IDs rather than entries, because the callers' edits delete entries while they are still
// going through the result.
QList<qint64> ReminderWindow::selectedIds() const
{
    QList<qint64> ids;
    for (const QTreeWidgetItem *entry : m_list->selectedItems())
        ids.append(entry->data(0, IdRole).toLongLong());
    return ids;
}

void ReminderWindow::updateButtons()
{
    const bool any = !m_list->selectedItems().isEmpty();
    m_open->setEnabled(m_list->selectedItems().size() == 1);
    m_dismiss->setEnabled(any);
    m_snooze->setEnabled(any);
}

void ReminderWindow::openSelected()
{
    const QList<qint64> ids = selectedIds();
    if (ids.size() == 1 && m_parts.openItem)
        m_parts.openItem(ids.first());
}

// The IDs are collected once, before the first cancel. An entry that remove() selects on the way
// is therefore not dismissed as well.
void ReminderWindow::dismissSelected()
{
    // Each cancel takes its entry out of the list through the schedule.
    for (qint64 id : selectedIds())
        ReminderEdits::cancel(m_parts.table, id);
}

void ReminderWindow::snoozeSelected()
{
    // The time counts from now, not from the moment the reminder fell due: one due at 14:00 and
    // snoozed at 14:07 for 10 minutes comes back at 14:17. It is worked out once, so all selected
    // reminders get the same moment.
    const QDateTime until = m_parts.clock.now().addSecs(60 * m_snoozeTime->currentData().toInt());
    for (qint64 id : selectedIds())
        ReminderEdits::set(m_parts.table, id, until);
}

// Gets the keys that the focused child has not used itself. Escape only hides the window: the
// entries stay listed and the reminders stay due, so the next present() shows them again.
void ReminderWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        dismissSelected();
        return;
    }
    QWidget::keyPressEvent(event);
}
