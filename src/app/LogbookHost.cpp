/*
 * Swaps the item views for the logbook and back, and carries out what is chosen in it. show()
 * builds the calendar inside the list panel and hides the views; close() deletes it and brings
 * them back. The pointer m_calendar tells both whether the logbook is up, while the event index
 * and the opener are made on first need and kept for later. Selecting an event leads to
 * focusItem(), which selects its item in the hidden views so that the window's commands and
 * preview follow; opening one leads to openItem().
 */
#include "LogbookHost.h"

#include "DesktopServices.h"
#include "HistorySession.h"

#include "actions/ItemOpener.h"
#include "common/Logging.h"
#include "common/TuckloError.h"
#include "history/ItemGroupingModel.h"
#include "history/ItemModel.h"
#include "history/ItemViews.h"
#include "quick/LogbookDayView.h"
#include "quick/LogbookEvents.h"
#include "quick/TfrmCalendar.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"
#include "window/CentrePane.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationController.h"
#include "window/NavigationPane.h"
#include "window/SearchBox.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QListView>
#include <QTreeView>

LogbookHost::LogbookHost(Parts parts, QObject *parent) : QObject(parent), m_parts(parts) {}

LogbookHost::~LogbookHost() = default;

void LogbookHost::show()
{
    NavigationPane *navigation = m_parts.frame.navigation();
    // Set ahead of the early return, so the entry ends up checked even when the logbook is already
    // shown.
    navigation->actions().logbook->setChecked(true);
    if (m_calendar)
        return; // its chosen event keeps the commands it enabled
    navigation->controller()->logbookShown();
    if (!m_events)
        m_events = std::make_unique<LogbookEvents>(m_parts.session.itemTable());
    QWidget *window = m_parts.frame.window();
    // Painting is held back until the views are hidden and the calendar is in place, so the steps
    // between are not seen.
    window->setUpdatesEnabled(false);
    QWidget *listPanel = m_parts.frame.centre()->listPanel();
    NavigationController *enabling = navigation->controller();
    // The callbacks hold this host and the raw controller pointer, so both must be alive whenever
    // the calendar calls them.
    m_calendar =
        CreateCal(TfrmCalendar::Parts{*m_events, m_parts.session.itemIcons().iconList(), m_parts.services.clock,
                                      navigation->actions().copyToClipboard, navigation->actions().deleteSelected,
                                      [this](qint64 id) { focusItem(id); },
                                      [enabling](bool selected) { enabling->logbookEventSelected(selected); },
                                      [this](qint64 id) { openItem(id); }},
                  listPanel);
    listPanel->layout()->addWidget(m_calendar);
    m_parts.views.setVisible(false);
    m_calendar->show();
    m_parts.frame.centre()->giveTheTableItsShare(); // the day and three months want room
    window->setUpdatesEnabled(true);
    m_calendar->dayView()->setFocus();
}

void LogbookHost::close()
{
    if (!m_calendar)
        return;
    // Asked before the delete, which takes the focused child with it; with no focus widget the
    // answer is false. The delete also clears the QPointer, so a second close() returns early and
    // the next show() builds a new calendar.
    const bool hadFocus = m_calendar->isAncestorOf(QApplication::focusWidget());
    delete m_calendar;
    m_parts.views.setVisible(true);
    m_parts.frame.navigation()->controller()->logbookClosed();
    if (hadFocus && m_parts.views.shownItemView())
        m_parts.views.shownItemView()->setFocus();
}

void LogbookHost::afterItemsDeleted()
{
    if (m_calendar)
        m_calendar->refresh();
}

namespace {

// The item's row in a view's model: its row in the item model, mapped up through the
// models between; no pass over the rows. Invalid while a filter hides the item.
QModelIndex indexOfItem(QAbstractItemModel *shown, qint64 id)
{
    QList<QAbstractItemModel *> between;
    QAbstractItemModel *model = shown;
    while (model && !qobject_cast<ItemModel *>(model)) {
        // Prepending puts the model nearest the items first: for a view on a proxy over a grouping
        // over the item model, the list is grouping, proxy, which is the order in which the index
        // is mapped back up.
        between.prepend(model);
        if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model))
            model = proxy->sourceModel();
        else if (auto *grouping = qobject_cast<ItemGroupingModel *>(model))
            model = grouping->sourceModel();
        else
            model = nullptr;
    }
    auto *items = qobject_cast<ItemModel *>(model);
    // Without an ItemModel at the bottom of the chain, the rows are searched for the id, children
    // included; value(0) of an empty result is an invalid index.
    if (!items) {
        const QModelIndexList found =
            shown->match(shown->index(0, 0), ItemModel::IdRole, id, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    QModelIndex index = items->index(items->rowOfId(id), colCaption);
    for (QAbstractItemModel *step : between) {
        if (!index.isValid())
            break;
        // A step that is no proxy must be a grouping model here, since any other type ended the
        // walk with null and took the search above.
        if (auto *proxy = qobject_cast<QAbstractProxyModel *>(step))
            index = proxy->mapFromSource(index);
        else
            index = static_cast<ItemGroupingModel *>(step)->mapFromSource(index);
    }
    return index;
}

} // namespace

void LogbookHost::focusItem(qint64 id)
{
    const auto find = [this, id] { return indexOfItem(m_parts.views.shownItemView()->model(), id); };
    QModelIndex found = find();
    // An item gone from the table is left alone, so the user's search is not cleared for nothing.
    if (!found.isValid() && m_parts.session.itemTable().findById(id)) {
        // A search or a column filter hides the item: the views show every item again.
        m_parts.frame.navigation()->searchBox()->ClearSearch();
        found = find();
    }
    if (!found.isValid())
        return;
    QAbstractItemView *view = m_parts.views.shownItemView();
    // The column the view focuses: the cards' caption, the table's leftmost, so that the
    // table never scrolls sideways.
    if (auto *cards = qobject_cast<QListView *>(view))
        found = found.siblingAtColumn(cards->modelColumn());
    else if (auto *table = qobject_cast<QTreeView *>(view))
        found = found.siblingAtColumn(table->header()->logicalIndex(0));
    view->selectionModel()->clearSelection();
    view->setCurrentIndex(found);
    // Whatever setCurrentIndex() selected under the view's own selection mode, this leaves exactly
    // the item's whole row selected.
    view->selectionModel()->select(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(found);
    m_parts.views.RefreshPreview();
}

void LogbookHost::openItem(qint64 id)
{
    const ItemRecord *found = m_parts.session.itemTable().findById(id);
    if (!found)
        return;
    // A copy, so that opening does not depend on a pointer into the table should the table change
    // meanwhile.
    const ItemRecord item = *found;
    if (!m_opener) {
        m_opener = std::make_unique<ItemOpener>(m_parts.session.folders(), m_parts.services.launcher);
        m_opener->setLongSteps(m_parts.longSteps);
    }
    // The logbook tells the user of no failure; the log keeps it.
    try {
        const OpenResult result =
            m_opener->OpenContent(item, m_parts.session.settings().read(SettingKeys::ZipFolder), [id](const QString &) {
                qCInfo(lcApp) << "No application could be started for the logbook's item" << id;
            });
        if (result.outcome == OpenResult::Outcome::NothingToOpen)
            qCInfo(lcApp) << "The logbook's item" << id << "has nothing to open";
    } catch (const TuckloError &error) {
        qCWarning(lcApp) << "The logbook's item" << id << "could not be opened:" << error.message();
    }
}

TfrmCalendar *LogbookHost::calendar() const
{
    return m_calendar;
}
