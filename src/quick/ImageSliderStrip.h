#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

class PictureReading;

// The pictures of the slider as rows of a thumbnail strip. A row's thumbnail is asked for
// the first time a view wants to draw it, so a strip of thousands of pictures opens at
// once and decodes only what comes into sight; until it arrives the row shows a
// placeholder, and a file that is no readable picture shows a broken mark. The file name
// is the row's tool tip and its accessible text.
class ThumbnailStripModel : public QAbstractListModel
{
    Q_OBJECT

public:
    ThumbnailStripModel(const QStringList &paths, PictureReading &reading, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    QString pathAt(int row) const;
    QString fileNameAt(int row) const;
    // The row's thumbnail has arrived: as a picture (true) or as the broken mark.
    bool thumbnailArrived(int row) const;
    bool thumbnailBroken(int row) const;

private:
    enum class Thumbnail { NotAsked, Asked, Shown, Broken };
    struct Entry
    {
        QString path;
        QString fileName;
        Thumbnail state = Thumbnail::NotAsked;
        QPixmap pixmap;
    };

    void onThumbnailRead(int row, const QImage &thumbnail);

    PictureReading &m_reading;
    mutable std::vector<Entry> m_entries; // asking for a thumbnail marks its row from data()
    QPixmap m_placeholder;
    QPixmap m_broken;
};

// Draws a strip row: the thumbnail centred in its cell, on a rounded band of the
// highlight colour when the row is the chosen one.
class ThumbnailStripDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ThumbnailStripDelegate(QSize cellSize, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QSize m_cellSize;
};
