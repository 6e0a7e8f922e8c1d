#pragma once

#include <QImage>
#include <QLabel>

// A picture scaled down to fit the view (never up), keeping its proportions, and scaled
// again whenever the view changes size.
class PreviewPicture : public QLabel
{
    Q_OBJECT

public:
    explicit PreviewPicture(QWidget *parent = nullptr);

    // Loads the picture; false (and an empty view) when the file is no readable picture.
    bool load(const QString &path);
    // Reads a picture file without showing it (any thread); null when it is none.
    static QImage read(const QString &path);
    // Shows a picture read before; false (and an empty view) for a null picture.
    bool showImage(const QImage &image);
    void clearPicture();
    const QImage &image() const { return m_image; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rescale();

    QImage m_image;
};
