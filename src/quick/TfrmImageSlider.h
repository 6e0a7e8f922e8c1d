#pragma once

#include <QString>
#include <QWidget>

class PictureReading;
class QFrame;
class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;
class ThumbnailStripModel;

// The "Images" view: the pictures lying in the data folder, one at a time at its natural
// size (with scroll bars when it is larger than the view), and a strip of thumbnails below
// to move between them. The window fills its parent, has no border of its own and frees
// itself when closed. Thumbnails and the shown picture are decoded off the window's
// thread; only the shown picture is decoded in full.
class TfrmImageSlider : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize ThumbnailBounds{96, 72};

    explicit TfrmImageSlider(QWidget *parent = nullptr);
    ~TfrmImageSlider() override;

    // Lists the folder's pictures into the strip and chooses the first one; called once.
    void loadPictures(const QString &dataFolder);

    int pictureCount() const;
    // The row of the strip that is chosen; -1 when none.
    int chosenRow() const;
    // The file whose picture the big view shows; empty while none is shown (no pictures,
    // not decoded yet, or a file that is no readable picture).
    QString shownPicture() const { return m_shownPath; }

    QListView *strip() const { return m_strip; }
    QScrollArea *pictureArea() const { return m_pictureArea; }
    QLabel *pictureLabel() const { return m_picture; }
    // The text the big view shows in place of a picture; empty while a picture is shown.
    QString messageText() const;
    const ThumbnailStripModel *gallery() const { return m_gallery; }

signals:
    // The chosen picture is set in the big view, at its natural size.
    void pictureShown(const QString &path);

private:
    void onRowChosen(int row);
    void onPictureRead(const QString &path, const QImage &picture);
    void showMessage(const QString &text);
    void updateCaption();

    PictureReading *m_reading;
    ThumbnailStripModel *m_gallery = nullptr;
    QStackedWidget *m_pages;
    QScrollArea *m_pictureArea;
    QLabel *m_picture;
    QLabel *m_message;
    QFrame *m_rule;
    QLabel *m_caption;
    QListView *m_strip;
    QString m_chosenPath; // decoding or shown
    QString m_shownPath;
    QSize m_shownSize;
};

// Makes the slider over the data folder's pictures, its texts translated, as a child of
// parent that fills it; the first picture is chosen.
TfrmImageSlider *CreateImageSlider(const QString &dataFolder, QWidget *parent);
