#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Draws a frame around whichever widget has the keyboard focus, in every window of the
// program, so that the focus shows also on controls whose look has no focus frame of its
// own (flat buttons, item views, text boxes without a border). It paints on the focused
// widget itself, right after the widget's own painting, and adds no widget of its own.
class FocusOutline : public QObject
{
    Q_OBJECT

public:
    static constexpr int Width = 2;

    explicit FocusOutline(QObject *parent = nullptr);
    ~FocusOutline() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *now);
    static bool wantsOutline(const QWidget *widget);

    // The focused widget and, for a scrolled view, its viewport, which covers all but the
    // view's frame.
    QPointer<QWidget> m_focused;
    QPointer<QWidget> m_viewport;
    bool m_painting = false;
};
