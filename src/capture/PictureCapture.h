#pragma once

#include "CaptureContext.h"
#include "StoredPictures.h"

#include <QByteArray>
#include <QImage>

class ItemRecorder;

// Keeps pictures as PNG files in the data folder.
class PictureCapture
{
public:
    PictureCapture(CaptureContext &context, ItemRecorder &recorder) : m_context(context), m_recorder(recorder) {}

    // Keeps the picture or finds its twin; returns the ID of the new or found item, 0
    // when none (an excluded application).
    qint64 CapturePicture(const QImage &picture);
    // ID of the item whose stored PNG has exactly these bytes; 0 when none.
    qint64 FindDuplicatePicture(const QByteArray &png);

    // The same picture always encodes to the same bytes, deflated at zlib's normal level.
    static QByteArray encodePng(const QImage &picture);
    // The same with QImageWriter's compression setting (0 to 100).
    static QByteArray encodePngWith(const QImage &picture, int compression);

private:
    QString freeStoredName() const;
    void forgetStoredCopy(const QString &name, qint32 contentType, bool zipFolder) const;

    CaptureContext &m_context;
    ItemRecorder &m_recorder;
    StoredPictures m_stored;
};
