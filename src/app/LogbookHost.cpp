#include "LogbookHost.h"

#include "DesktopServices.h"
#include "HistorySession.h"

#include "actions/ItemOpener.h"
#include "common/Logging.h"
#include "common/TuckloError.h"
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
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLayout>

LogbookHost::LogbookHost(Parts parts, QObject *parent) : QObject(parent), m_parts(parts) {}

LogbookHost::~LogbookHost() = default;

void LogbookHost::show()
{
    NavigationPane *navigation = m_parts.frame.navigation();
    navigation->actions().logbook->setChecked(true);
    navigation->controller()->logbookShown();
    if (m_calendar)
        return;
    if (!m_events)
        m_events = std::make_unique<LogbookEvents>(m_parts.session.itemTable());
    QWidget *window = m_parts.frame.window();
    window->setUpdatesEnabled(false);
    QWidget *listPanel = m_parts.frame.centre()->listPanel();
    NavigationController *enabling = navigation->controller();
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

void LogbookHost::focusItem(qint64 id)
{
    const auto find = [this, id] {
        QAbstractItemModel *shown = m_parts.views.shownItemView()->model();
        return shown->match(shown->index(0, 0), ItemModel::IdRole, id, 1, Qt::MatchExactly | Qt::MatchRecursive);
    };
    QModelIndexList found = find();
    if (found.isEmpty() && m_parts.session.itemTable().findById(id)) {
        // A search or a column filter hides the item: the views show every item again.
        m_parts.frame.navigation()->searchBox()->ClearSearch();
        found = find();
    }
    if (found.isEmpty())
        return;
    QAbstractItemView *view = m_parts.views.shownItemView();
    view->selectionModel()->clearSelection();
    view->setCurrentIndex(found.first());
    view->selectionModel()->select(found.first(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(found.first());
    m_parts.views.RefreshPreview();
}

void LogbookHost::openItem(qint64 id)
{
    const ItemRecord *found = m_parts.session.itemTable().findById(id);
    if (!found)
        return;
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
