#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// Small pictures for tests, and their bytes as a file or the clipboard carries them.
namespace TestPictures {

// A picture of one colour.
inline QImage filled(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage picture(size, format);
    picture.fill(colour);
    return picture;
}

// The picture encoded in an image format that Qt writes ("PNG", "BMP", "JPG", ...);
// empty when it cannot be written.
inline QByteArray encoded(const QImage &picture, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format))
        return {};
    return bytes;
}

// The PNG bytes of a picture of one colour.
inline QByteArray makePng(QSize size, QColor colour)
{
    return encoded(filled(size, colour));
}

} // namespace TestPictures
