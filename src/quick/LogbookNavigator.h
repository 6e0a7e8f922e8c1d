#pragma once

#include <QDate>
#include <QSet>
#include <QWidget>

#include <array>

class QCalendarWidget;

// The logbook's date navigator: three months in rows, moved together. Days with events
// are bold, work days (Sunday to Friday) shaded. Picking a day, with the mouse or the
// keyboard, in any of the three tells which.
class LogbookNavigator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Months = 3;

    explicit LogbookNavigator(QWidget *parent = nullptr);

    // Marks the day as picked; the months move only when it lies outside them.
    void showDay(QDate day);
    QDate shownDay() const { return m_day; }
    // The first day of the first of the three months.
    QDate firstMonth() const { return m_firstMonth; }
    void setBoldDays(const QSet<QDate> &days);
    const QSet<QDate> &boldDays() const { return m_boldDays; }
    QCalendarWidget *month(int index) const { return m_months[size_t(index)]; }

signals:
    void dayPicked(QDate day);
    // Other months are shown: their bold days are wanted.
    void monthsChanged(QDate firstMonth);

private:
    void showMonthsFrom(QDate firstMonth);
    void onPageChanged(int index, int year, int month);
    void onDayPicked(int index);
    void updateNames();

    std::array<QCalendarWidget *, Months> m_months{};
    QDate m_firstMonth;
    QDate m_day;
    QSet<QDate> m_boldDays;
    bool m_moving = false;
};
