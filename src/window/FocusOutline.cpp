#include "FocusOutline.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>

FocusOutline::FocusOutline(QObject *parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
    follow(QApplication::focusWidget());
}

FocusOutline::~FocusOutline()
{
    follow(nullptr);
}

bool FocusOutline::wantsOutline(const QWidget *widget)
{
    // Menus and pop-up lists show their current entry themselves.
    return widget && !qobject_cast<const QMenu *>(widget) && widget->window()->windowType() != Qt::Popup
        && widget->focusPolicy() != Qt::NoFocus;
}

void FocusOutline::follow(QWidget *now)
{
    for (QWidget *painted : {m_focused.data(), m_viewport.data()}) {
        if (painted) {
            painted->removeEventFilter(this);
            painted->update();
        }
    }
    m_focused = wantsOutline(now) ? now : nullptr;
    const auto *scrolled = qobject_cast<const QAbstractScrollArea *>(m_focused.data());
    m_viewport = scrolled ? scrolled->viewport() : nullptr;
    for (QWidget *painted : {m_focused.data(), m_viewport.data()}) {
        if (painted) {
            painted->installEventFilter(this);
            painted->update();
        }
    }
}

bool FocusOutline::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || m_painting || !watched->isWidgetType()
        || (watched != m_focused && watched != m_viewport))
        return QObject::eventFilter(watched, event);
    // The widget paints first; the frame goes on top, while the paint event is still being
    // delivered, the one time a painter may open on the widget.
    m_painting = true;
    QCoreApplication::sendEvent(watched, event);
    m_painting = false;
    auto *widget = static_cast<QWidget *>(watched);
    QPainter painter(widget);
    // A ring of the highlight colour with a light one inside, seen on light and dark controls.
    const QRectF outer = QRectF(widget->rect()).adjusted(Width / 2.0, Width / 2.0, -Width / 2.0, -Width / 2.0);
    QPen pen(widget->palette().color(QPalette::Active, QPalette::Highlight), Width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outer);
    pen.setColor(widget->palette().color(QPalette::Active, QPalette::HighlightedText));
    pen.setWidth(1);
    painter.setPen(pen);
    painter.drawRect(QRectF(widget->rect()).adjusted(Width + 0.5, Width + 0.5, -Width - 0.5, -Width - 0.5));
    return true;
}
