#include "SidebarDrag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

SidebarDrag::SidebarDrag(QWidget &bar) : QObject(&bar), m_bar(bar) {}

void SidebarDrag::addHandle(QWidget *handle)
{
    handle->installEventFilter(this);
}

// Mouse events that a child of the bar ignores travel up to the bar, so the filter on the
// bar also sees presses on the bare parts of its children.
bool SidebarDrag::eventFilter(QObject *watched, QEvent *event)
{
    auto *handle = qobject_cast<QWidget *>(watched);
    if (!handle)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        return mouse->button() == Qt::LeftButton && press(handle, mouse->globalPosition().toPoint());
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        return (mouse->buttons() & Qt::LeftButton) && move(handle, mouse->globalPosition().toPoint());
    }
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && release(handle);
    default:
        return false;
    }
}

// The press goes on to a child handle; a press on the bar itself is the drag's alone.
bool SidebarDrag::press(QWidget *handle, const QPoint &globalPos)
{
    m_pressedOn = handle;
    m_pressedAt = globalPos;
    m_grabOffset = globalPos.x() - m_bar.x();
    m_dragging = false;
    return handle == &m_bar;
}

bool SidebarDrag::move(QWidget *handle, const QPoint &globalPos)
{
    if (handle != m_pressedOn)
        return false;
    if (!m_dragging) {
        if ((globalPos - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return handle == &m_bar;
        m_dragging = true;
        if (auto *button = qobject_cast<QAbstractButton *>(handle))
            button->setDown(false); // its release is then no click
    }
    emit moved(globalPos.x() - m_grabOffset);
    return true;
}

bool SidebarDrag::release(QWidget *handle)
{
    if (handle != m_pressedOn)
        return false;
    m_pressedOn = nullptr;
    if (m_dragging) {
        m_dragging = false;
        emit dropped();
    }
    return handle == &m_bar;
}
