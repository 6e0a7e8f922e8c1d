/*
 * Draws three icons from shapes laid out on a 16 by 16 grid. Each function passes its drawing
 * steps to a shared helper, which repeats them at several pixel sizes and gathers the results in
 * one QIcon.
 */
#include "FlagIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

template <typename Draw>
QIcon drawn(Draw draw)
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // At 24 pixels the factor is 1.5, so the drawing code can keep to 16-unit coordinates at
        // every size.
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        // The painter must let go of the pixmap before the icon takes its copy.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon FlagIcons::protectedIcon()
{
    return drawn([](QPainter &painter) {
        painter.setPen(QPen(QColor(0x6b, 0x6b, 0x6b), 1.6));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
        // ellipse; it ends at height 5.5, where the two straight lines begin.
        painter.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
        painter.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
        painter.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd9, 0x9a, 0x1e));
        painter.drawRoundedRect(QRectF(3, 7, 10, 8), 1.5, 1.5);
    });
}

QIcon FlagIcons::favoriteIcon()
{
    return drawn([](QPainter &painter) {
        QPainterPath star;
        for (int point = 0; point < 10; ++point) {
            // Even points are the tips and odd ones the notches, 36 degrees apart. Point 0 lies at
            // -90 degrees, straight up, at (8, 1).
            const double radius = point % 2 == 0 ? 7.5 : 3.2;
            const double angle = qDegreesToRadians(-90.0 + point * 36.0);
            const QPointF corner(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
            point == 0 ? star.moveTo(corner) : star.lineTo(corner);
        }
        star.closeSubpath();
        painter.setPen(QPen(QColor(0xc7, 0x8a, 0x00), 0.8));
        painter.setBrush(QColor(0xff, 0xc8, 0x2e));
        painter.drawPath(star);
    });
}

QIcon FlagIcons::reminderIcon()
{
    return drawn([](QPainter &painter) {
        painter.setPen(QPen(QColor(0x2b, 0x57, 0x9a), 1.5));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.drawLine(QPointF(8, 8), QPointF(8, 4));
        painter.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    });
}
