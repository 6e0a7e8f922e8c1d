/*
 * Stacks several month calendars and makes them act as one: they share the selected day, and each
 * shows the month at its own distance from m_firstMonth. showMonthsFrom sets all pages and
 * selections; showDay, a turned page and a picked day lead there. Meanwhile m_moving is set,
 * because the calendars also signal changes made by code and would call back into it. dayPicked
 * goes out for a choice made in a calendar, not for a showDay from outside, and monthsChanged when
 * the first month really changes.
 */
#include "LogbookNavigator.h"

#include "LogbookEvents.h"

#include "common/Translate.h"

#include <QCalendarWidget>
#include <algorithm>
#include <QLocale>
#include <QScopedValueRollback>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

QDate monthOf(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}

// The last first month that still leaves room for all three months.
QDate latestFirstMonth()
{
    // With three months, December 9999 goes back by two to October, and the last calendar ends on
    // December.
    return monthOf(LogbookEvents::lastDay()).addMonths(1 - LogbookNavigator::Months);
}

QDate clampedFirstMonth(QDate month)
{
    return std::clamp(monthOf(month), monthOf(LogbookEvents::firstDay()), latestFirstMonth());
}

// The toolkit's month leaves its buttons and its grid without names.
void nameParts(QCalendarWidget *month)
{
    // These are object names from inside Qt's QCalendarWidget, not part of its public interface. A
    // part that is not found is passed over and keeps no name.
    const std::pair<const char *, const char *> parts[] = {
        {"qt_calendar_prevmonth", "Previous month"},
        {"qt_calendar_nextmonth", "Next month"},
        {"qt_calendar_monthbutton", "Month"},
        {"qt_calendar_yearbutton", "Year"},
        {"qt_calendar_yearedit", "Year"},
    };
    for (const auto &[name, caption] : parts) {
        if (auto *part = month->findChild<QWidget *>(QLatin1String(name)))
            part->setAccessibleName(TranslateText(QLatin1String(caption)));
    }
}

} // namespace

LogbookNavigator::LogbookNavigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dnCalendar"));
    setAccessibleName(TranslateText(QStringLiteral("Date navigator")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QTextCharFormat workDay;
    QColor shade = palette().color(QPalette::Highlight);
    shade.setAlpha(28);
    workDay.setBackground(shade);
    workDay.setForeground(palette().color(QPalette::Text));
    // QCalendarWidget writes weekend days in red by default; the text colour set in both formats
    // replaces that.
    QTextCharFormat restDay;
    restDay.setForeground(palette().color(QPalette::Text));

    for (int index = 0; index < Months; ++index) {
        auto *month = new QCalendarWidget(this);
        month->setObjectName(QStringLiteral("dnMonth%1").arg(index + 1));
        month->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        month->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
        month->setGridVisible(false);
        month->setMinimumDate(LogbookEvents::firstDay());
        month->setMaximumDate(LogbookEvents::lastDay());
        month->setFirstDayOfWeek(QLocale().firstDayOfWeek());
        // Sunday is shaded along with Monday to Friday, which leaves Saturday as the one day
        // without shade.
        for (const Qt::DayOfWeek day : {Qt::Sunday, Qt::Monday, Qt::Tuesday, Qt::Wednesday, Qt::Thursday, Qt::Friday})
            month->setWeekdayTextFormat(day, workDay);
        month->setWeekdayTextFormat(Qt::Saturday, restDay);
        nameParts(month);
        // Connected after the date range is set, because a new range can move the selection, and
        // m_months does not hold this calendar yet. The index is captured by value, as the loop's
        // variable is gone when the signal comes.
        connect(month, &QCalendarWidget::currentPageChanged, this,
                [this, index](int year, int page) { onPageChanged(index, year, page); });
        connect(month, &QCalendarWidget::selectionChanged, this, [this, index] { onDayPicked(index); });
        layout->addWidget(month);
        m_months[size_t(index)] = month;
    }
    layout->addStretch(1);
}

void LogbookNavigator::showDay(QDate day)
{
    if (!day.isValid())
        return;
    day = std::clamp(day, LogbookEvents::firstDay(), LogbookEvents::lastDay());
    // Set before showMonthsFrom, which selects m_day in all the calendars.
    m_day = day;
    // A day already in sight leaves the months where they are. With March to May shown, 10 April
    // changes only the selection, while 1 June brings up June to August.
    const bool shown = m_firstMonth.isValid() && day >= m_firstMonth && day < m_firstMonth.addMonths(Months);
    showMonthsFrom(shown ? m_firstMonth : monthOf(day));
}

void LogbookNavigator::showMonthsFrom(QDate firstMonth)
{
    firstMonth = clampedFirstMonth(firstMonth);
    // Compared after clamping, so turning past the last month emits nothing. The pages are still
    // set below, which brings the turned calendar back into line.
    const bool moved = firstMonth != m_firstMonth;
    m_firstMonth = firstMonth;
    {
        // Ends with the block, so the calendars' signals count again before monthsChanged reaches
        // its receivers.
        const QScopedValueRollback moving(m_moving, true);
        for (int index = 0; index < Months; ++index) {
            QCalendarWidget *month = m_months[size_t(index)];
            const QDate page = firstMonth.addMonths(index);
            // Selecting a day turns the page to it; each month then goes back to its own.
            if (m_day.isValid() && month->selectedDate() != m_day)
                month->setSelectedDate(m_day);
            month->setCurrentPage(page.year(), page.month());
        }
    }
    updateNames();
    if (moved)
        emit monthsChanged(m_firstMonth);
}

// Reads the months back from the calendars, so it has to run after their pages are set. The grid
// inside gets the name too, as it is the part that takes the keyboard focus.
void LogbookNavigator::updateNames()
{
    for (QCalendarWidget *month : m_months) {
        const QDate page(month->yearShown(), month->monthShown(), 1);
        const QString name = QLocale().toString(page, QStringLiteral("MMMM yyyy"));
        month->setAccessibleName(name);
        if (auto *days = month->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview")))
            days->setAccessibleName(name);
    }
}

void LogbookNavigator::onPageChanged(int index, int year, int page)
{
    if (m_moving)
        return;
    // One month turned by its own buttons or menus: the others follow it.
    showMonthsFrom(QDate(year, page, 1).addMonths(-index));
}

void LogbookNavigator::onDayPicked(int index)
{
    if (m_moving)
        return;
    const QDate day = m_months[size_t(index)]->selectedDate();
    // A selection equal to m_day is no new choice and is not reported.
    if (!day.isValid() || day == m_day)
        return;
    // All calendars show the new day before the receivers of dayPicked hear of it.
    showDay(day);
    emit dayPicked(day);
}

void LogbookNavigator::setBoldDays(const QSet<QDate> &days)
{
    m_boldDays = days;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (QCalendarWidget *month : m_months) {
        month->setDateTextFormat(QDate(), QTextCharFormat()); // forgets every day's format
        // Every calendar gets all the days, since a month's grid also shows days of its
        // neighbours. The format sets the weight alone, so the weekday's shade stays beneath it.
        for (const QDate &day : days)
            month->setDateTextFormat(day, bold);
    }
}
