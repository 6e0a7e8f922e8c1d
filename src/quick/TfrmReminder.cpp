/*
 * Asks for a date and time in a small dialog whose editor holds the only copy of the value:
 * setWhen writes it, when() reads it, and the "Now" and "Today" buttons go through setWhen with
 * the injected clock. CreateReminder builds, translates and presets the dialog; the caller then
 * shows it and reads when() after it was accepted.
 */
#include "TfrmReminder.h"

#include "common/Translate.h"
#include "history/TranslateForm.h"
#include "platform/Clock.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>

namespace {

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    result->setAccessibleName(caption);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press the
    // focused one, such as "Now". With this off, Enter goes to the default button, "OK".
    result->setAutoDefault(false);
    return result;
}

} // namespace

// The clock is kept by reference and read at each click, so it has to outlive the dialog.
TfrmReminder::TfrmReminder(const Clock &clock, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_clock(clock)
{
    setObjectName(QStringLiteral("TfrmReminder"));
    setWindowTitle(TranslateText(QStringLiteral("Reminder")));

    auto *label = new QLabel(TranslateText(QStringLiteral("When:")), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_when = new QDateTimeEdit(this);
    m_when->setObjectName(QStringLiteral("deWhen"));
    m_when->setCalendarPopup(true);
    m_when->setDisplayFormat(QLocale().dateTimeFormat(QLocale::ShortFormat));
    m_when->setAccessibleName(TranslateText(QStringLiteral("When")));
    m_when->setMinimumWidth(180);
    label->setBuddy(m_when);

    QPushButton *now = button("btnNow", TranslateText(QStringLiteral("Now")), this);
    QPushButton *today = button("btnToday", TranslateText(QStringLiteral("Today")), this);
    QPushButton *ok = button("btnOK", TranslateText(QStringLiteral("OK")), this);
    QPushButton *cancel = button("btnCancel", TranslateText(QStringLiteral("Cancel")), this);
    ok->setDefault(true);

    // With the editor at 3 May 18:30 and the clock at 9 May 10:05, Now gives 9 May 10:05 and Today
    // gives 9 May 18:30.
    connect(now, &QPushButton::clicked, this, [this] { setWhen(m_clock.now()); });
    // Today keeps the time of day chosen so far.
    connect(today, &QPushButton::clicked, this,
            [this] { setWhen(QDateTime(m_clock.now().date(), m_when->dateTime().time())); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_when, 0, 1, 1, 2);
    auto *moments = new QHBoxLayout;
    moments->addWidget(now);
    moments->addWidget(today);
    moments->addStretch();
    grid->addLayout(moments, 1, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);

    setTabOrder(m_when, now);
    setTabOrder(now, today);
    setTabOrder(today, ok);
    setTabOrder(ok, cancel);
}

QDateTime TfrmReminder::when() const
{
    return m_when->dateTime();
}

void TfrmReminder::setWhen(const QDateTime &when)
{
    m_when->setDateTime(when);
}

void TfrmReminder::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at every show, so a dialog that was moved and hidden comes back centred. The parent's
    // screen is preferred; with no screen at all the position is left alone.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_when->setFocus();
}

// The caller owns the dialog even when a parent is given, and must destroy it before that parent,
// which would otherwise delete it too.
std::unique_ptr<TfrmReminder> CreateReminder(const QDateTime &aWhen, const Clock &clock, QWidget *parent)
{
    auto dialog = std::make_unique<TfrmReminder>(clock, parent);
    TranslateForm(dialog.get());
    dialog->setWhen(aWhen);
    return dialog;
}
