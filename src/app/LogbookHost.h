#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class HistorySession;
class ItemOpener;
class LogbookEvents;
class LongStepRunner;
class MainWindowFrame;
class ItemViews;
class TfrmCalendar;
struct DesktopServices;

// The "Logbook" view of the main window: the logbook over the list panel in place of the
// item views while the entry is chosen, freed when another view is. Its events come from
// an index of the item table made the first time the logbook is shown and kept up to
// date from then on. The item views and the preview follow the selected event, so that
// the window's "Copy To Clipboard" and "Delete Selected" act on its item.
class LogbookHost : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        HistorySession &session;
        const DesktopServices &services;
        MainWindowFrame &frame;
        ItemViews &views;
        LongStepRunner *longSteps = nullptr; // unpacking a zipped item to open it
    };

    explicit LogbookHost(Parts parts, QObject *parent = nullptr);
    ~LogbookHost() override;

    // The entry "Logbook"; choosing it again changes nothing.
    void show();
    // Another view was chosen.
    void close();
    // Items were deleted: the logbook shows the day without them at once.
    void afterItemsDeleted();

    TfrmCalendar *calendar() const;

private:
    void focusItem(qint64 id);
    void openItem(qint64 id);

    Parts m_parts;
    std::unique_ptr<LogbookEvents> m_events;
    std::unique_ptr<ItemOpener> m_opener;
    QPointer<TfrmCalendar> m_calendar;
};
