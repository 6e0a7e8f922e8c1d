/*
 * Feeds and paints a strip of thumbnails that are read only when needed. When the delegate paints
 * a cell it asks the model for the decoration; the first such request for a row starts a read and
 * returns a placeholder. The result arrives later through onThumbnailRead, which stores it and
 * announces the change, so the cell is painted again with the picture or the broken mark. Results
 * are matched by row number alone, so the order of the entries must not change and a reader must
 * not serve two models.
 */
#include "ImageSliderStrip.h"

#include "ImageSliderReading.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

constexpr QColor FrameColour(0xc9, 0xd2, 0xde);
constexpr QColor FillColour(0xee, 0xf1, 0xf5);

// A rounded frame of the thumbnail's size with a mark drawn in its middle; the mark is
// given the frame's centre and its shorter side.
QPixmap markedFrame(QSize size, const std::function<void(QPainter &, QPointF, qreal)> &drawMark)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(FrameColour, 1));
    painter.setBrush(FillColour);
    // The half pixel puts the one-pixel outline on pixel centres, so it stays sharp and is not cut
    // off: at a width of 100 it runs from 0.5 to 99.5.
    const QRectF frame = QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(frame, 3, 3);
    drawMark(painter, frame.center(), std::min(size.width(), size.height()));
    return pixmap;
}

// A grey landscape: the picture is on its way.
QPixmap placeholderOf(QSize size)
{
    return markedFrame(size, [](QPainter &painter, QPointF centre, qreal side) {
        // The hills span four units, two thirds of the shorter side. For a side of 60 a unit is 10
        // and they are 40 wide; negative y values lie above the centre.
        const qreal unit = side / 6.0;
        QPainterPath hills;
        hills.moveTo(centre + QPointF(-2 * unit, unit));
        hills.lineTo(centre + QPointF(-0.7 * unit, -0.6 * unit));
        hills.lineTo(centre + QPointF(0.2 * unit, 0.4 * unit));
        hills.lineTo(centre + QPointF(0.9 * unit, -0.2 * unit));
        hills.lineTo(centre + QPointF(2 * unit, unit));
        hills.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(FrameColour);
        painter.drawPath(hills);
        painter.drawEllipse(centre + QPointF(1.1 * unit, -1.1 * unit), 0.35 * unit, 0.35 * unit);
    });
}

// A red cross: the file is no picture that can be read.
QPixmap brokenMarkOf(QSize size)
{
    return markedFrame(size, [](QPainter &painter, QPointF centre, qreal side) {
        // For a side of 60 this is 12, so the cross covers a square of 24 around the centre, plus
        // its round line ends.
        const qreal half = side / 5.0;
        painter.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
        painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
    });
}

} // namespace

ThumbnailStripModel::ThumbnailStripModel(const QStringList &paths, PictureReading &reading, QObject *parent)
    : QAbstractListModel(parent), m_reading(reading), m_placeholder(placeholderOf(reading.thumbnailBounds())),
      m_broken(brokenMarkOf(reading.thumbnailBounds()))
{
    m_entries.reserve(paths.size());
    for (const QString &path : paths)
        m_entries.push_back(Entry{path, QFileInfo(path).fileName()});
    connect(&m_reading, &PictureReading::thumbnailRead, this, &ThumbnailStripModel::onThumbnailRead);
}

int ThumbnailStripModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ThumbnailStripModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    Entry &entry = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DecorationRole:
        switch (entry.state) {
        case Thumbnail::NotAsked:
            // Marked before the read is requested, so repaints during the wait do not queue the
            // same file again. The answer comes through the event loop, never inside this call.
            entry.state = Thumbnail::Asked;
            m_reading.readThumbnail(index.row(), entry.path);
            return m_placeholder;
        case Thumbnail::Asked:
            return m_placeholder;
        case Thumbnail::Shown:
            return entry.pixmap;
        case Thumbnail::Broken:
            return m_broken;
        }
        // Without this return, a state that no case handles would fall through to the file name.
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return entry.fileName;
    default:
        return {};
    }
}

QString ThumbnailStripModel::pathAt(int row) const
{
    // A row outside the list, such as -1 for no selection, gives a null string.
    return row >= 0 && row < int(m_entries.size()) ? m_entries[size_t(row)].path : QString();
}

QString ThumbnailStripModel::fileNameAt(int row) const
{
    return row >= 0 && row < int(m_entries.size()) ? m_entries[size_t(row)].fileName : QString();
}

bool ThumbnailStripModel::thumbnailArrived(int row) const
{
    // False for a broken file as well; a row for which this and thumbnailBroken are both false is
    // still waiting or was never asked for.
    return row >= 0 && row < int(m_entries.size()) && m_entries[size_t(row)].state == Thumbnail::Shown;
}

bool ThumbnailStripModel::thumbnailBroken(int row) const
{
    return row >= 0 && row < int(m_entries.size()) && m_entries[size_t(row)].state == Thumbnail::Broken;
}

void ThumbnailStripModel::onThumbnailRead(int row, const QImage &thumbnail)
{
    if (row < 0 || row >= int(m_entries.size()))
        return;
    Entry &entry = m_entries[size_t(row)];
    entry.state = thumbnail.isNull() ? Thumbnail::Broken : Thumbnail::Shown;
    // The conversion happens here and not in the worker, because pixmaps belong to the GUI thread.
    entry.pixmap = thumbnail.isNull() ? QPixmap() : QPixmap::fromImage(thumbnail);
    const QModelIndex changed = index(row);
    // Only the decoration is named as changed. The state is already final, so the data() call that
    // follows returns the result and starts no new read.
    emit dataChanged(changed, changed, {Qt::DecorationRole});
}

ThumbnailStripDelegate::ThumbnailStripDelegate(QSize cellSize, QObject *parent)
    : QStyledItemDelegate(parent), m_cellSize(cellSize)
{
}

// Draws the whole cell itself without calling the base class: first the selection or hover band,
// then the thumbnail on top.
void ThumbnailStripDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF band = QRectF(option.rect).adjusted(2.5, 2.5, -2.5, -2.5);
    // The selection takes the palette's inactive colour when the window is not the active one.
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    if (option.state & QStyle::State_Selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(option.palette.color(group, QPalette::Highlight));
        painter->drawRoundedRect(band, 4, 4);
    } else if (option.state & QStyle::State_MouseOver) {
        QColor hover = option.palette.color(QPalette::Active, QPalette::Highlight);
        // 60 of 255 is about a quarter of full strength, which keeps hovering distinct from
        // selection.
        hover.setAlpha(60);
        painter->setPen(Qt::NoPen);
        painter->setBrush(hover);
        painter->drawRoundedRect(band, 4, 4);
    }

    // This request is what starts the reading of a row, so rows that are never painted are not
    // decoded on the strip's account.
    const QPixmap thumbnail = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!thumbnail.isNull()) {
        // Six pixels stay free on each side: a cell of 112x92 leaves 100x80. A cell less than 12
        // pixels larger than the thumbnail bounds makes full-sized thumbnails shrink again.
        const QRect room = option.rect.adjusted(6, 6, -6, -6);
        QSize size = thumbnail.deviceIndependentSize().toSize();
        // Scales down only; a small picture keeps its size and is centred in the cell.
        if (size.width() > room.width() || size.height() > room.height())
            size.scale(room.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(room.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(target, thumbnail);
    }
    painter->restore();
}

QSize ThumbnailStripDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The same for every row whatever its thumbnail, so pictures that arrive late do not shift the
    // layout.
    return m_cellSize;
}
