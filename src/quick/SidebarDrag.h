#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

// Follows the left mouse button held on one of the side bar's handles (the bar's own
// frame, its tab header, its button) and says where the bar's left edge would go. A drag
// starts once the pointer has moved the usual drag distance, so that a click stays a click
// (a tab is chosen, the button goes down), and a drag never ends in a click of the button.
class SidebarDrag : public QObject
{
    Q_OBJECT

public:
    explicit SidebarDrag(QWidget &bar);

    void addHandle(QWidget *handle);

signals:
    // The pointer moved while dragging: the bar's left edge would follow it to wantedLeft,
    // keeping the distance it had from the pointer when the button went down.
    void moved(int wantedLeft);
    // The button went up at the end of a drag.
    void dropped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool press(QWidget *handle, const QPoint &globalPos);
    bool move(QWidget *handle, const QPoint &globalPos);
    bool release(QWidget *handle);

    QWidget &m_bar;
    QPointer<QWidget> m_pressedOn;
    QPoint m_pressedAt;   // global
    int m_grabOffset = 0; // pointer x minus the bar's left edge at the press
    bool m_dragging = false;
};
