/*
 * Keeps the picture in full size and makes the shown pixmap from it after each change of picture
 * or view size, so repeated resizing does not blur it.
 */
#include "PreviewPicture.h"

#include <QImageReader>
#include <QPixmap>

PreviewPicture::PreviewPicture(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(1, 1);
    // With the minimum size above, this lets a layout shrink the label below its pixmap.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAccessibleName(QStringLiteral("Preview"));
}

bool PreviewPicture::load(const QString &path)
{
    return showImage(read(path));
}

QImage PreviewPicture::read(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read(); // the reader's allocation limit guards against huge pictures
}

bool PreviewPicture::showImage(const QImage &image)
{
    m_image = image;
    rescale();
    return !m_image.isNull();
}

void PreviewPicture::clearPicture()
{
    m_image = {};
    clear();
}

void PreviewPicture::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    rescale();
}

void PreviewPicture::rescale()
{
    if (m_image.isNull()) {
        clear();
        return;
    }
    QImage shown = m_image;
    // An 800x600 picture in a 400x400 view becomes 400x300; a 200x100 one stays as it is.
    if (m_image.width() > width() || m_image.height() > height())
        shown = m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setPixmap(QPixmap::fromImage(shown));
}
