#pragma once

#include <QDateTime>
#include <QDialog>
#include <memory>

class Clock;
class QDateTimeEdit;
class QPushButton;

// The "Reminder" dialog: a small tool window centred on the screen that asks "When:" with
// a date-and-time editor and its "Now" and "Today" buttons. The caller shows it modally;
// "OK" accepts it, "Cancel" rejects it.
class TfrmReminder : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmReminder(const Clock &clock, QWidget *parent = nullptr);

    QDateTime when() const;
    void setWhen(const QDateTime &when);

    QDateTimeEdit *deWhen() const { return m_when; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    const Clock &m_clock;
    QDateTimeEdit *m_when;
};

// The dialog translated and set to aWhen, not yet shown.
std::unique_ptr<TfrmReminder> CreateReminder(const QDateTime &aWhen, const Clock &clock, QWidget *parent = nullptr);
