/*
 * Paints one drawing, laid out on a grid of 32 by 32 units, at several pixel sizes and gathers the
 * results in a QIcon, which picks the fitting one when shown.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawIcon(int size, bool active)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are grid units: at size 16 the factor is 0.5, and the board's 24
    // units cover 12 pixels.
    painter.scale(size / 32.0, size / 32.0);

    const QColor board = active ? QColor(0x2b, 0x57, 0x9a) : QColor(0x80, 0x80, 0x80);
    const QColor clip = active ? QColor(0xf0, 0xa8, 0x30) : QColor(0xb0, 0xb0, 0xb0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(board);
    painter.drawRoundedRect(QRectF(4, 4, 24, 27), 3, 3);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(7, 9, 18, 19));

    painter.setPen(QPen(board.lighter(140), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 4; ++line) {
        // The lines lie at 13.5, 17.5, 21.5 and 25.5, above the page's lower edge at 28; the last
        // one is shorter.
        const qreal y = 13.5 + line * 4;
        painter.drawLine(QPointF(10, y), QPointF(line == 3 ? 17 : 22, y));
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(clip);
    painter.drawRoundedRect(QRectF(10, 1.5, 12, 6), 2, 2);
    return pixmap;
}

} // namespace

QIcon AppIcon::icon(bool active)
{
    QIcon result;
    for (int size : {16, 22, 24, 32, 48, 64, 128})
        result.addPixmap(drawIcon(size, active));
    return result;
}
