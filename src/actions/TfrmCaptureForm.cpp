/*
 * Lets the user drag a rectangle over a frozen picture of the screen. Execute runs the window
 * modally; press, move and release keep the two drag points in window coordinates, and the release
 * accepts the dialog. Painting uses the points as they are, while the size label and the result go
 * through toPicture, so they count picture pixels even when the window has another size.
 */
#include "TfrmCaptureForm.h"

#include "common/Translate.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
// Room around the rectangle for its frame and its size label when it is redrawn.
constexpr int RepaintMargin = 40;
} // namespace

TfrmCaptureForm::TfrmCaptureForm(const QImage &picture, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), bm(picture)
{
    setObjectName(QStringLiteral("TfrmCaptureForm"));
    setWindowTitle(TranslateText(QStringLiteral("Add Image Item")));
    setAccessibleName(TranslateText(QStringLiteral("Screen capture")));
    // The picture covers every pixel: no background is erased first, so nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    // Moves are then reported only while a button is held, which is all a drag needs.
    setMouseTracking(false);
}

bool TfrmCaptureForm::Execute(const QImage &picture, QRect &rectangle, QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    TfrmCaptureForm form(picture);
    if (screen) {
        // The window is placed on the wanted screen before it goes full screen, so that it fills
        // that one.
        form.setScreen(screen);
        form.setGeometry(screen->geometry());
    } else {
        form.resize(picture.deviceIndependentSize().toSize());
    }
    form.setWindowState(Qt::WindowFullScreen);
    // When cancelled, the caller's rectangle is left unchanged.
    if (form.exec() != QDialog::Accepted)
        return false;
    rectangle = form.draggedRectangle();
    return true;
}

QRect TfrmCaptureForm::windowRectangle() const
{
    // This QRect constructor takes both corners as inside, so a click covers 1 by 1 pixel here. It
    // serves drawing only; draggedRectangle gives the size that counts.
    return QRect(QPoint(qMin(FStartPoint.x(), FEndPoint.x()), qMin(FStartPoint.y(), FEndPoint.y())),
                 QPoint(qMax(FStartPoint.x(), FEndPoint.x()), qMax(FStartPoint.y(), FEndPoint.y())));
}

// Window points map to picture pixels by the picture's scale (1 unless the screen scales).
QPoint TfrmCaptureForm::toPicture(const QPoint &windowPoint) const
{
    // Also avoids dividing by zero for a window without a size.
    if (width() <= 0 || height() <= 0 || bm.size() == size())
        return windowPoint;
    // With a picture 1920 wide in a window 1280 wide, x = 100 becomes 150.
    return QPoint(qRound(windowPoint.x() * double(bm.width()) / width()),
                  qRound(windowPoint.y() * double(bm.height()) / height()));
}

QRect TfrmCaptureForm::draggedRectangle() const
{
    const QPoint start = toPicture(FStartPoint);
    const QPoint end = toPicture(FEndPoint);
    const int left = qMin(start.x(), end.x());
    const int top = qMin(start.y(), end.y());
    // The size is the plain difference of the points: from (10, 10) to (30, 25) gives 20 by 15,
    // and a click gives 0 by 0.
    return QRect(left, top, qMax(start.x(), end.x()) - left, qMax(start.y(), end.y()) - top);
}

void TfrmCaptureForm::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawImage(rect(), bm);
    if (!FDragging)
        return;
    Q_UNUSED(event);

    // A frame of black and white dashes shows on light and dark screens alike.
    const QRect frame = windowRectangle();
    painter.setBrush(QColor(51, 153, 255, 40));
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.drawRect(frame);
    painter.setBrush(Qt::NoBrush);
    // Drawn over the solid black frame, so black shows in the gaps between the white dashes.
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawRect(frame);

    const QRect pixels = draggedRectangle();
    const QString size = QStringLiteral("%1 \u00d7 %2").arg(pixels.width()).arg(pixels.height());
    const QRect textBox = painter.fontMetrics().boundingRect(size).adjusted(-4, -2, 4, 2);
    QPoint at = frame.bottomRight() + QPoint(4, 4);
    // The label normally hangs off the lower right corner. In a window 1920 wide, with the frame's
    // right edge at 1900 and a label 80 wide, 1904 + 80 is too far, so it moves to x = 1820. Past
    // the lower edge it goes above the frame instead.
    if (at.x() + textBox.width() > width())
        at.setX(frame.right() - textBox.width());
    if (at.y() + textBox.height() > height())
        at.setY(frame.top() - textBox.height() - 4);
    const QRect label(at, textBox.size());
    painter.fillRect(label, QColor(0, 0, 0, 170));
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, size);
}

void TfrmCaptureForm::repaintAround(const QRect &windowRect)
{
    // The right side gets four times the margin, 160 pixels, because the label extends that way.
    update(windowRect.adjusted(-RepaintMargin, -RepaintMargin, 4 * RepaintMargin, RepaintMargin));
}

void TfrmCaptureForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FStartPoint = FEndPoint = event->position().toPoint();
    FDragging = true;
    repaintAround(windowRectangle());
}

void TfrmCaptureForm::mouseMoveEvent(QMouseEvent *event)
{
    if (!FDragging)
        return;
    const QRect before = windowRectangle();
    FEndPoint = event->position().toPoint();
    // The old area is repainted to wipe the previous frame and label, the new one to draw them.
    repaintAround(before);
    repaintAround(windowRectangle());
}

void TfrmCaptureForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (!FDragging)
        return;
    // The points stay set after the drag ends; Execute reads the rectangle from them once exec()
    // has returned.
    FEndPoint = event->position().toPoint();
    FDragging = false;
    if (result() == QDialog::Rejected) // no result is set yet
        accept();
}

void TfrmCaptureForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Esc must reach the window even where the X window manager gives it no focus.
void TfrmCaptureForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activateWindow();
    // Remembered so that hideEvent releases the keyboard only if it was grabbed here.
    m_grabsKeyboard = QGuiApplication::platformName() == QLatin1String("xcb");
    if (m_grabsKeyboard)
        grabKeyboard();
}

void TfrmCaptureForm::hideEvent(QHideEvent *event)
{
    if (m_grabsKeyboard)
        releaseKeyboard();
    m_grabsKeyboard = false;
    QDialog::hideEvent(event);
}
