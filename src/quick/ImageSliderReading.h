#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

// Decodes the slider's pictures on worker threads and hands each result to the thread that
// owns the reader, through its signals. Thumbnails are decoded straight to their small
// size where the format allows it; only the picture asked for with readPicture is decoded
// in full. Destroying the reader drops the work not yet begun and waits for the few
// decodes under way, so no result reaches a reader that is gone.
class PictureReading : public QObject
{
    Q_OBJECT

public:
    explicit PictureReading(QSize thumbnailBounds, QObject *parent = nullptr);
    ~PictureReading() override;

    QSize thumbnailBounds() const { return m_thumbnailBounds; }

    // The most recent request is decoded first: the rows a strip shows last are the ones
    // its user looks at.
    void readThumbnail(int row, const QString &path);
    // Goes ahead of every thumbnail. A newer request overtakes an older one: only the
    // newest picture is delivered.
    void readPicture(const QString &path);

    // Decodes a picture as the workers do; bounds, when valid, give the largest size of the
    // result, which keeps its proportions and is never enlarged. A null image when the file
    // cannot be read as a picture.
    static QImage decode(const QString &path, QSize bounds = QSize());

signals:
    // The thumbnail of a row; null when the file is no readable picture.
    void thumbnailRead(int row, const QImage &thumbnail);
    // The newest requested picture at its natural size; null when it cannot be read.
    void pictureRead(const QString &path, const QImage &picture);

private:
    const QSize m_thumbnailBounds;
    QThreadPool m_workers;
    int m_nextThumbnailPriority = 0;
    // Raised by every picture request; a decode that no longer carries it is overtaken.
    std::shared_ptr<std::atomic<quint64>> m_pictureTicket = std::make_shared<std::atomic<quint64>>(0);
};
