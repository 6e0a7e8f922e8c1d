/*
 * Paints the fixed icons in code, choosing a drawing function by content type code. icon() checks
 * the code, sets up a transparent image with an antialiasing painter, runs the function found at
 * that index and converts the result. The drawing functions share nothing but the painter they are
 * given, and the text, file and rich text icons first lay down the same sheet of paper. Shapes are
 * painted from back to front, so the order of the calls inside a function decides what covers
 * what.
 */
#include "BuiltInIcons.h"

#include <QPainter>
#include <QPainterPath>

// Each icon is drawn on a 24x24 grid with antialiasing and no text, so the result does
// not depend on installed fonts.
namespace BuiltInIcons {

namespace {

const QColor outline(0x4a, 0x4f, 0x57);
const QColor paper(0xfd, 0xfd, 0xfb);

// A sheet of paper with a folded top-right corner, filling x 4..20, y 2..22.
void drawPage(QPainter &p, const QColor &fill = paper, const QColor &edge = outline)
{
    // Coordinates end in .5 because a pen 1.0 wide is centred on the path: an edge at x 4.5 covers
    // exactly the pixel column from 4 to 5, while one at 4.0 would smear over two columns.
    QPainterPath sheet;
    sheet.moveTo(4.5, 2.5);
    sheet.lineTo(14.5, 2.5);
    sheet.lineTo(19.5, 7.5);
    sheet.lineTo(19.5, 21.5);
    sheet.lineTo(4.5, 21.5);
    sheet.closeSubpath();
    p.setPen(QPen(edge, 1.0));
    p.setBrush(fill);
    p.drawPath(sheet);

    // The path is left open. Filling closes it by itself into a triangle, but the pen strokes just
    // the two inner edges; the slanted edge was already stroked with the sheet.
    QPainterPath fold;
    fold.moveTo(14.5, 2.5);
    fold.lineTo(14.5, 7.5);
    fold.lineTo(19.5, 7.5);
    p.setBrush(fill.darker(112));
    p.drawPath(fold);
}

void drawTextLines(QPainter &p, const QColor &colour, const QList<qreal> &ends)
{
    p.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap));
    qreal y = 10.0;
    for (qreal end : ends) {
        p.drawLine(QPointF(7.0, y), QPointF(end, y));
        y += 2.6;
    }
}

void drawText(QPainter &p)
{
    drawPage(p);
    drawTextLines(p, QColor(0x5f, 0x67, 0x72), {17.0, 16.0, 17.0, 14.0, 16.5});
}

void drawFile(QPainter &p)
{
    drawPage(p, QColor(0xe8, 0xef, 0xf8), QColor(0x3b, 0x5f, 0x8a));
    // A ring marks "some file" without suggesting text.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3b, 0x7d, 0xd8));
    p.drawEllipse(QPointF(12.0, 15.0), 3.2, 3.2);
    // A smaller disc in the page's own fill colour turns the blue disc into a ring 1.9 wide (3.2
    // less 1.3). It has to match the fill given to drawPage above.
    p.setBrush(QColor(0xe8, 0xef, 0xf8));
    p.drawEllipse(QPointF(12.0, 15.0), 1.3, 1.3);
}

void drawFolder(QPainter &p)
{
    const QColor back(0xd9, 0x9a, 0x1e);
    const QColor front(0xf6, 0xc3, 0x4a);
    const QColor edge(0xa8, 0x6e, 0x0c);
    QPainterPath tab;
    tab.moveTo(2.5, 6.0);
    tab.quadTo(2.5, 4.5, 4.0, 4.5);
    tab.lineTo(9.0, 4.5);
    tab.lineTo(11.0, 6.5);
    tab.lineTo(20.0, 6.5);
    tab.quadTo(21.5, 6.5, 21.5, 8.0);
    tab.lineTo(21.5, 18.5);
    tab.lineTo(2.5, 18.5);
    tab.closeSubpath();
    p.setPen(QPen(edge, 1.0));
    p.setBrush(back);
    p.drawPath(tab);

    // Painted over the lower part of the back, which stays visible between y 4.5 and 9.5.
    QPainterPath flap;
    flap.moveTo(2.5, 9.5);
    flap.lineTo(21.5, 9.5);
    flap.lineTo(21.5, 18.5);
    flap.quadTo(21.5, 19.5, 20.5, 19.5);
    flap.lineTo(3.5, 19.5);
    flap.quadTo(2.5, 19.5, 2.5, 18.5);
    flap.closeSubpath();
    p.setBrush(front);
    p.drawPath(flap);
}

void drawPicture(QPainter &p)
{
    const QRectF frame(2.5, 4.5, 19.0, 15.0);
    p.setPen(QPen(QColor(0x3a, 0x4a, 0x5c), 1.0));
    p.setBrush(QColor(0xcf, 0xe8, 0xfb));
    p.drawRoundedRect(frame, 1.5, 1.5);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf7, 0xc9, 0x3c));
    p.drawEllipse(QPointF(16.5, 8.8), 2.0, 2.0);

    // The clip keeps the hills inside the frame's 1.0 wide outline: the frame 2.5..21.5 by
    // 4.5..19.5 shrinks to 3..21 by 5..19. The restore afterwards takes the clip off again.
    p.save();
    p.setClipRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    QPainterPath hills;
    hills.moveTo(3.0, 19.0);
    hills.lineTo(9.0, 11.0);
    hills.lineTo(13.0, 16.0);
    hills.lineTo(16.0, 13.0);
    hills.lineTo(21.0, 19.0);
    hills.closeSubpath();
    p.setBrush(QColor(0x3f, 0x9b, 0x4f));
    p.drawPath(hills);
    p.restore();
}

void drawLink(QPainter &p)
{
    // Two interlocking chain links along the diagonal.
    p.translate(12.0, 12.0);
    // With the origin at the centre and the x axis turned up to the right, both links can be given
    // as level rectangles. They span x -10..1.5 and -1.5..10, so they overlap by 3 units in the
    // middle.
    p.rotate(-45.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x1f, 0x6f, 0xd1), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawRoundedRect(QRectF(-10.0, -3.5, 11.5, 7.0), 3.5, 3.5);
    p.setPen(QPen(QColor(0x15, 0x4f, 0x99), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawRoundedRect(QRectF(-1.5, -3.5, 11.5, 7.0), 3.5, 3.5);
}

void drawHtml(QPainter &p)
{
    p.setPen(QPen(QColor(0xa8, 0x3c, 0x12), 1.0));
    p.setBrush(QColor(0xe8, 0x6a, 0x2c));
    p.drawRoundedRect(QRectF(1.5, 3.5, 21.0, 17.0), 3.0, 3.0);

    // "</>"
    QPen mark(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(8.0, 8.0), QPointF(4.5, 12.0), QPointF(8.0, 16.0)}));
    p.drawPolyline(QPolygonF({QPointF(16.0, 8.0), QPointF(19.5, 12.0), QPointF(16.0, 16.0)}));
    p.drawLine(QPointF(13.2, 7.5), QPointF(10.8, 16.5));
}

void drawRichText(QPainter &p)
{
    drawPage(p);
    // A bold heading, then lines in several colours: formatted text.
    p.setPen(QPen(QColor(0x2b, 0x2f, 0x36), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.2, 7.0), QPointF(12.5, 7.0));
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.0, 11.0), QPointF(17.0, 11.0));
    p.setPen(QPen(QColor(0x1f, 0x6f, 0xd1), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.0, 13.6), QPointF(15.5, 13.6));
    p.setPen(QPen(QColor(0x2e, 0x8b, 0x3e), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.0, 16.2), QPointF(17.0, 16.2));
    p.setPen(QPen(QColor(0x5f, 0x67, 0x72), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.0, 18.8), QPointF(13.0, 18.8));
}

} // namespace

QImage icon(int contentType)
{
    using Draw = void (*)(QPainter &);
    // The position in this table is the content type code, so entries must keep the order of the
    // codes. A new type needs a larger Count and its function at the matching index.
    static constexpr Draw draws[Count] = {drawText, drawFile, drawFolder,  drawPicture,
                                          drawLink, drawHtml, drawRichText};
    if (contentType < 0 || contentType >= Count)
        return {};

    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before anything is painted on
    // it.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is converted. Each icon gets a fresh
        // painter, which is why drawLink may leave it moved and rotated.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draws[contentType](painter);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace BuiltInIcons
