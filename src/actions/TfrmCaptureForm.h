#pragma once

#include <QDialog>
#include <QImage>

class QScreen;

// The full-screen capture window of "Add Image Item": shows a frozen picture of the
// screen, without a border and above every other window, and lets the user drag a
// rectangle over it with the left button. Esc cancels.
class TfrmCaptureForm : public QDialog
{
    Q_OBJECT

public:
    // Shows the window modally over the screen (the primary one when null). True, with
    // the dragged rectangle in the picture's pixels, when a drag ended; false when
    // cancelled. A click without a move gives an empty rectangle.
    static bool Execute(const QImage &picture, QRect &rectangle, QScreen *screen = nullptr);

    explicit TfrmCaptureForm(const QImage &picture, QWidget *parent = nullptr);

    bool dragging() const { return FDragging; }
    // The normalised rectangle between the two points, in the picture's pixels.
    QRect draggedRectangle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QRect windowRectangle() const;
    QPoint toPicture(const QPoint &windowPoint) const;
    void repaintAround(const QRect &windowRect);

    QImage bm;
    QPoint FStartPoint; // window coordinates
    QPoint FEndPoint;
    bool FDragging = false;
    bool m_grabsKeyboard = false;
};
