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
    void clearPicture();
    const QImage &image() const { return m_image; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rescale();

    QImage m_image;
};
