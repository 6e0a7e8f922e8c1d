/*
 * Shows a small notice in the lower right of the primary screen without taking the keyboard focus.
 * showNotice and showBusyNotice first hide or show the busy bar and then share showText, which
 * sizes, places and shows the window and sets the timer. The timer or a caller ends the notice
 * through closeNotice, which only hides it, so the same object serves for the next one.
 */
#include "NoticePopup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr double opacity = 200.0 / 255.0;
constexpr int screenMargin = 16;
} // namespace

NoticePopup::NoticePopup(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_caption(new QLabel(QStringLiteral("Tucklo"), this)), m_text(new QLabel(this)), m_busy(new QProgressBar(this)),
      m_timer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Tucklo"));
    setAccessibleName(QStringLiteral("Tucklo"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(opacity);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("NoticePopup { background: palette(window); border: 1px solid palette(mid); }"));

    QFont captionFont = m_caption->font();
    captionFont.setBold(true);
    m_caption->setFont(captionFont);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(280);
    m_text->setMaximumWidth(380);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->addWidget(m_caption);
    layout->addWidget(m_text);
    m_busy->setRange(0, 0); // no known end: the bar runs back and forth
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(8);
    m_busy->setAccessibleName(QStringLiteral("Busy"));
    // A hidden widget takes no room in the layout, so a plain notice is shorter than a busy one.
    m_busy->hide();
    layout->addWidget(m_busy);

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &NoticePopup::closeNotice);
}

void NoticePopup::showBusyNotice(const QString &text, int displayMs)
{
    m_busy->show();
    showText(text, displayMs);
}

void NoticePopup::showNotice(const QString &text, int displayMs)
{
    m_busy->hide();
    showText(text, displayMs);
}

// The bar must be shown or hidden before this call, since adjustSize measures what is visible. The
// size must in turn be final before the move: with a right edge at 1919 and a width of 300, x
// becomes 1919 - 300 - 16 = 1603.
void NoticePopup::showText(const QString &text, int displayMs)
{
    m_text->setText(text);
    m_text->setAccessibleName(text);
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - width() - screenMargin, area.bottom() - height() - screenMargin);
    }
    show();
    raise();
    // Starting a running timer restarts it, so a new text gets its full time. Without the stop,
    // the timer of an earlier notice would close one meant to stay.
    if (displayMs > 0)
        m_timer->start(displayMs);
    else
        m_timer->stop();
}

void NoticePopup::closeNotice()
{
    m_timer->stop();
    hide();
}

QString NoticePopup::text() const
{
    return m_text->text();
}

// Asks for the bar's own hidden flag, not isVisible(), which would be false whenever the pop-up
// itself is hidden.
bool NoticePopup::showsBusyBar() const
{
    return !m_busy->isHidden();
}
