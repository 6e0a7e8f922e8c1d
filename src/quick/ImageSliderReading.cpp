/*
 * Decodes pictures in a thread pool of its own and reports them by signal. Each request queues a
 * task that calls decode() and posts the image to this object's thread, which must therefore run
 * an event loop. Priorities order the queue, and a ticket shared with the tasks weeds out big
 * pictures that a newer request has replaced.
 */
#include "ImageSliderReading.h"

#include "common/Logging.h"

#include <QImageReader>
#include <QRunnable>

#include <algorithm>
#include <climits>

PictureReading::PictureReading(QSize thumbnailBounds, QObject *parent)
    : QObject(parent), m_thumbnailBounds(thumbnailBounds)
{
    // One core stays with the window, which lays out and paints what arrives.
    m_workers.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

PictureReading::~PictureReading()
{
    // Emptying the queue first limits the wait to decodes already running, which still use this
    // object.
    m_workers.clear();
    m_workers.waitForDone();
}

void PictureReading::readThumbnail(int row, const QString &path)
{
    const QSize bounds = m_thumbnailBounds;
    m_workers.start(QRunnable::create([this, row, path, bounds] {
                        const QImage thumbnail = decode(path, bounds);
                        QMetaObject::invokeMethod(
                            this, [this, row, thumbnail] { emit thumbnailRead(row, thumbnail); },
                            Qt::QueuedConnection);
                    }),
                    // Newest first; the big picture's INT_MAX stays ahead of them all.
                    std::min(++m_nextThumbnailPriority, INT_MAX - 1));
}

void PictureReading::readPicture(const QString &path)
{
    const quint64 ticket = ++*m_pictureTicket;
    const std::shared_ptr<std::atomic<quint64>> current = m_pictureTicket;
    m_workers.start(QRunnable::create([this, path, ticket, current] {
                        // After requests A (ticket 1) and B (ticket 2), A's task finds 2 here and
                        // ends without decoding.
                        if (*current != ticket)
                            return;
                        const QImage picture = decode(path);
                        QMetaObject::invokeMethod(
                            this,
                            [this, path, picture, ticket] {
                                // Checked again in the owner's thread, as a newer request may have
                                // come during the decode.
                                if (*m_pictureTicket == ticket)
                                    emit pictureRead(path, picture);
                            },
                            Qt::QueuedConnection);
                    }),
                    INT_MAX);
}

QImage PictureReading::decode(const QString &path, QSize bounds)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // The turn is applied after the scaled read, so a 100x75 result can become 75x100; with bounds
    // of 100x80 the last check then brings it to 60x80.
    reader.setAutoTransform(true);
    if (bounds.isValid()) {
        const QSize natural = reader.size();
        // In bounds of 100x80, a 4000x3000 picture is read at 100x75. One of 10000x10 would come
        // to 100x0, which expandedTo raises to 100x1.
        if (natural.isValid() && (natural.width() > bounds.width() || natural.height() > bounds.height()))
            reader.setScaledSize(natural.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        qCWarning(lcQuick) << "A picture of the data folder cannot be read:" << reader.errorString();
        return {};
    }
    // A format without scaled reading (or one whose size is known only once read) is
    // brought down here.
    if (bounds.isValid() && (picture.width() > bounds.width() || picture.height() > bounds.height()))
        picture = picture.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}
