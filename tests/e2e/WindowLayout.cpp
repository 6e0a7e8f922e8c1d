/*
 * Finds where parts of the main window lie by building the window's widgets in this process,
 * unseen, at a given size, and reading their geometry. Each position lookup builds its own
 * LaidOutWindow, takes one point or rectangle from it and destroys it on return, so no layout
 * state carries over between calls. The size comes from the caller; windowSize can supply it by
 * asking xdotool about a real window. Results are relative to the top-left corner of the window,
 * not the screen. A QApplication must exist before any lookup that lays out widgets.
 */
#include "WindowLayout.h"

#include "RunningProgram.h"

#include "window/CentrePane.h"
#include "history/GroupByBar.h"
#include "history/ItemModel.h"
#include "history/ItemSearch.h"
#include "history/ItemViews.h"
#include "window/MainWindowFrame.h"
#include "window/NavigationPane.h"
#include "preview/PreviewPane.h"
#include "window/SearchBox.h"
#include "window/TopStrip.h"
#include "platform/linux/DesktopFileTypeIcons.h"
#include "settings/SettingsStore.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QListView>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

namespace WindowLayout {
namespace {
// The main window as the program puts it together, unseen. The table view holds enough
// stand-in rows that any shown row has its place.
class LaidOutWindow
{
public:
    static constexpr int TableRows = 40;

    // Rows go in first, then the widgets, then the view choice and grouping, and the size is
    // applied last, so the layout pass sees the final content. A negative groupColumn leaves the
    // table ungrouped.
    LaidOutWindow(const QSize &windowSize, ItemViews::View view, int groupColumn = -1)
        : m_icons(m_folder.filePath(QStringLiteral("Icons.stm")), m_fileTypes), m_model(m_table, m_icons, m_settings)
    {
        for (int row = 0; row < TableRows; ++row) {
            ItemRecord record;
            record.caption = QStringLiteral("row %1").arg(row);
            // Alternates between two names, so grouping by application has two groups of 20 rows
            // each.
            record.applicationName = QStringLiteral("application %1").arg(row % 2);
            m_table.append(record);
        }
        m_filter.setSourceModel(&m_model);
        m_frame = new MainWindowFrame(m_settings, [] { return true; });
        m_window.setCentralWidget(m_frame);
        m_views = new ItemViews(m_model, m_filter, m_settings, {}, m_frame->centre()->listPanel());
        m_frame->centre()->listPanel()->layout()->addWidget(m_views);
        m_frame->centre()->previewPane()->layout()->addWidget(new PreviewPane(m_frame->centre()->previewPane()));
        if (view == ItemViews::View::Table)
            m_views->ShowResearchView(false);
        else
            m_views->ShowDefaultView(false);
        if (groupColumn >= 0)
            m_views->groupBy(groupColumn);
        // Lets show() run the normal layout and mark the widgets visible without a window
        // appearing on the desktop.
        m_window.setAttribute(Qt::WA_DontShowOnScreen);
        m_window.resize(windowSize);
        m_window.show();
        QApplication::processEvents();
        // The panes can only be arranged once the first event pass has given them their sizes; the
        // second pass lets the resulting moves settle before anything is measured.
        m_frame->centre()->ArrangePanes();
        QApplication::processEvents();
    }

    MainWindowFrame &frame() const { return *m_frame; }
    ItemViews &views() const { return *m_views; }

    QPoint centreOf(const QWidget *widget) const { return widget->mapTo(&m_window, widget->rect().center()); }
    QRect rectOf(const QWidget *widget) const { return {widget->mapTo(&m_window, QPoint(0, 0)), widget->size()}; }

private:
    // Declaration order matters: the icons need the folder's path, and the model needs the table,
    // icons and settings. Destruction runs in reverse, so the window and its child widgets go
    // before the models they use.
    QTemporaryDir m_folder;
    DesktopFileTypeIcons m_fileTypes;
    ItemIcons m_icons;
    SettingsStore m_settings;
    ItemTable m_table;
    ItemModel m_model;
    ItemFilterModel m_filter;
    QMainWindow m_window;
    // Owned by m_window through Qt's parent chain, as is m_views, so neither is deleted here.
    MainWindowFrame *m_frame = nullptr;
    ItemViews *m_views = nullptr;
};
} // namespace

QSize windowSize(const RunningProgram &program, const QString &windowId)
{
    const QString geometry = QString::fromUtf8(program.run(
        QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId}));
    // A key that is not found captures an empty string, which toInt turns into 0, so failed
    // xdotool output gives a 0 by 0 size.
    const auto value = [&geometry](const char *key) {
        return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(key)))
            .match(geometry)
            .captured(1)
            .toInt();
    };
    return {value("WIDTH"), value("HEIGHT")};
}

QPoint entryCentre(const QString &entryName, const QSize &windowSize)
{
    const LaidOutWindow laidOut(windowSize, ItemViews::View::Cards);
    const QAction *entry = laidOut.frame().navigation()->entry(entryName);
    // An action can be attached to several kinds of object; the first tool button is the one
    // measured. Without one, the result is a null point.
    for (QObject *object : entry->associatedObjects()) {
        if (auto *button = qobject_cast<QToolButton *>(object))
            return laidOut.centreOf(button);
    }
    return {};
}

QPoint listPanelPoint(const QSize &windowSize)
{
    const LaidOutWindow laidOut(windowSize, ItemViews::View::Cards);
    const QRect panel = laidOut.rectOf(laidOut.frame().centre()->listPanel());
    return {panel.center().x(), panel.bottom() - 20};
}

QPoint firstCardPoint(const QSize &windowSize)
{
    const LaidOutWindow laidOut(windowSize, ItemViews::View::Cards);
    QListView *cards = laidOut.views().cardView();
    // visualRect answers in viewport coordinates, hence the mapping from the viewport rather than
    // from the view.
    const QRect card = cards->visualRect(cards->model()->index(0, cards->modelColumn()));
    return cards->viewport()->mapTo(laidOut.frame().window(), QPoint(card.center().x(), card.top() + 12));
}

QRect previewRect(const QSize &windowSize)
{
    const LaidOutWindow laidOut(windowSize, ItemViews::View::Cards);
    // Inside the pane's frame line.
    return laidOut.rectOf(laidOut.frame().centre()->previewPane()).adjusted(2, 2, -2, -2);
}

QPoint searchBoxCentre(const QSize &windowSize)
{
    const LaidOutWindow laidOut(windowSize, ItemViews::View::Cards);
    return laidOut.centreOf(laidOut.frame().navigation()->searchBox());
}

QPoint applicationButtonCentre(const QSize &windowSize)
{
    const LaidOutWindow laidOut(windowSize, ItemViews::View::Cards);
    return laidOut.centreOf(laidOut.frame().topStrip()->applicationButton());
}

QPoint groupChoiceCentre(const QSize &windowSize)
{
    const LaidOutWindow laidOut(windowSize, ItemViews::View::Table);
    return laidOut.centreOf(laidOut.views().groupByBar()->groupChoice());
}

QPoint expandAllCentre(const QSize &windowSize)
{
    // Grouped, unlike the other lookups, and the button must be visible as well as carry the text.
    const LaidOutWindow laidOut(windowSize, ItemViews::View::Table, colApplicationName);
    for (auto *button : laidOut.views().groupByBar()->findChildren<QToolButton *>()) {
        if (button->isVisible() && button->text() == QLatin1String("Expand All"))
            return laidOut.centreOf(button);
    }
    return {};
}

QRect tableCellRect(int row, int column, const QSize &windowSize)
{
    const LaidOutWindow laidOut(windowSize, ItemViews::View::Table);
    QTreeView *table = laidOut.views().tableView();
    // Clips the cell to what is scrolled into view: a 20 pixel row starting at 390 in a viewport
    // 400 high keeps 10 pixels. A row outside the model or fully out of view gives a null
    // rectangle.
    const QRect cell = table->visualRect(table->model()->index(row, column)) & table->viewport()->rect();
    if (cell.isEmpty())
        return {};
    return {table->viewport()->mapTo(laidOut.frame().window(), cell.topLeft()), cell.size()};
}

QPoint tableCellCentre(int row, int column, const QSize &windowSize)
{
    const QRect cell = tableCellRect(row, column, windowSize);
    return cell.isEmpty() ? QPoint() : cell.center();
}

} // namespace WindowLayout
