/*
 * Shows a folder's pictures one at a time above a caption and a thumbnail strip, driven by the
 * strip's current row. A change of row makes onRowChosen remember the path and ask the reader for
 * that picture; the decoded image comes back by signal to onPictureRead, which shows it or a
 * message in its place. Chosen and shown paths are kept apart, so late results can be dropped. The
 * constructor sets no model; loadPictures must follow, once.
 */
#include "TfrmImageSlider.h"

#include "ImageSliderListing.h"
#include "ImageSliderReading.h"
#include "ImageSliderStrip.h"

#include "common/Translate.h"
#include "history/TranslateForm.h"

#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// 12 pixels more than a thumbnail each way: 96 × 72 becomes 108 × 84. The grid, the delegate and
// the strip's height all rest on this size.
constexpr QSize CellSize = TfrmImageSlider::ThumbnailBounds + QSize(12, 12);

} // namespace

TfrmImageSlider::TfrmImageSlider(QWidget *parent)
    : QWidget(parent), m_reading(new PictureReading(ThumbnailBounds, this))
{
    setObjectName(QStringLiteral("frmImageSlider"));
    setAccessibleName(TranslateText(QStringLiteral("Images")));
    setAttribute(Qt::WA_DeleteOnClose);
    connect(m_reading, &PictureReading::pictureRead, this, &TfrmImageSlider::onPictureRead);

    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("isGalleryPicture"));
    m_picture->setAccessibleName(TranslateText(QStringLiteral("Picture")));
    m_pictureArea = new QScrollArea;
    m_pictureArea->setObjectName(QStringLiteral("isGalleryView"));
    m_pictureArea->setAccessibleName(m_picture->accessibleName());
    m_pictureArea->setWidget(m_picture);
    // The label keeps the size onPictureRead gives it instead of being stretched to the view, so a
    // large picture gets scroll bars and a small one sits centred.
    m_pictureArea->setWidgetResizable(false);
    m_pictureArea->setAlignment(Qt::AlignCenter);
    m_pictureArea->setFrameShape(QFrame::NoFrame);
    m_pictureArea->setBackgroundRole(QPalette::Dark);
    // Tab reaches the big view, whose arrow keys scroll a large picture; a click on it
    // leaves the keys with the strip.
    m_pictureArea->setFocusPolicy(Qt::TabFocus);

    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("lblSliderMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setMargin(24);
    m_message->setForegroundRole(QPalette::PlaceholderText);

    m_pages = new QStackedWidget;
    m_pages->addWidget(m_pictureArea);
    m_pages->addWidget(m_message);

    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("lblSliderCaption"));
    m_caption->setContentsMargins(8, 3, 8, 3);
    m_caption->setTextFormat(Qt::PlainText);
    keepTextsUntranslated(m_caption); // the picture's name

    m_strip = new QListView;
    m_strip->setObjectName(QStringLiteral("isGallery"));
    m_strip->setAccessibleName(TranslateText(QStringLiteral("Pictures")));
    m_strip->setViewMode(QListView::IconMode);
    m_strip->setFlow(QListView::LeftToRight);
    m_strip->setWrapping(false);
    m_strip->setMovement(QListView::Static);
    m_strip->setResizeMode(QListView::Adjust);
    m_strip->setUniformItemSizes(true);
    m_strip->setIconSize(ThumbnailBounds);
    m_strip->setGridSize(CellSize);
    m_strip->setSpacing(0);
    m_strip->setSelectionMode(QAbstractItemView::SingleSelection);
    m_strip->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_strip->setDragEnabled(false);
    m_strip->setMouseTracking(true);
    m_strip->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_strip->setItemDelegate(new ThumbnailStripDelegate(CellSize, m_strip));
    m_strip->setFrameShape(QFrame::NoFrame);
    const int scrollBar = m_strip->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_strip);
    // One row of cells, the scroll bar that is always on and 2 spare pixels: with a 16-pixel
    // scroll bar, 84 + 16 + 2 = 102.
    m_strip->setFixedHeight(CellSize.height() + scrollBar + 2);

    m_rule = new QFrame;
    m_rule->setFrameShape(QFrame::HLine);
    m_rule->setFrameShadow(QFrame::Sunken);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_rule);
    layout->addWidget(m_caption);
    layout->addWidget(m_strip);

    setFocusProxy(m_strip);
    TranslateForm(this);
}

TfrmImageSlider::~TfrmImageSlider() = default;

void TfrmImageSlider::loadPictures(const QString &dataFolder)
{
    Q_ASSERT(!m_gallery);
    m_gallery = new ThumbnailStripModel(ListSliderPictures(dataFolder), *m_reading, this);
    m_gallery->setObjectName(QStringLiteral("icGallery"));
    m_strip->setModel(m_gallery);
    // setModel gives the view a new selection model, so this connection has to come after it. It
    // also has to come before setCurrentIndex below, or the first picture would be marked in the
    // strip but not read.
    connect(m_strip->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onRowChosen(current.isValid() ? current.row() : -1); });

    const bool any = m_gallery->rowCount() > 0;
    for (QWidget *part :
         {static_cast<QWidget *>(m_rule), static_cast<QWidget *>(m_caption), static_cast<QWidget *>(m_strip)})
        part->setVisible(any);
    // Without rows the current index never changes and the signal stays silent, so the handler is
    // called directly with -1.
    if (!any) {
        onRowChosen(-1);
        showMessage(TranslateText(QStringLiteral("No pictures are stored in the data folder.")));
        return;
    }
    m_strip->setCurrentIndex(m_gallery->index(0));
}

int TfrmImageSlider::pictureCount() const
{
    return m_gallery ? m_gallery->rowCount() : 0;
}

int TfrmImageSlider::chosenRow() const
{
    const QModelIndex current = m_strip->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QString TfrmImageSlider::messageText() const
{
    // The label keeps its last text once a picture replaces it, so the visible page decides.
    return m_pages->currentWidget() == m_message ? m_message->text() : QString();
}

void TfrmImageSlider::onRowChosen(int row)
{
    m_chosenPath = m_gallery ? m_gallery->pathAt(row) : QString();
    const QString name = m_gallery ? m_gallery->fileNameAt(row) : QString();
    m_pictureArea->setAccessibleDescription(name);
    m_picture->setAccessibleDescription(name);
    // The picture shown so far stays until the chosen one is decoded.
    if (!m_chosenPath.isEmpty())
        m_reading->readPicture(m_chosenPath);
    // Until the new picture is decoded, the caption has its name and position but no size.
    updateCaption();
}

void TfrmImageSlider::onPictureRead(const QString &path, const QImage &picture)
{
    // If row 2 is chosen while row 1 is still decoding, row 1's picture no longer matches and is
    // dropped instead of covering the newer choice.
    if (path != m_chosenPath)
        return;
    if (picture.isNull()) {
        // Forgetting the last picture makes shownPicture() empty and keeps its size out of the
        // caption.
        m_shownPath.clear();
        m_shownSize = QSize();
        m_picture->clear();
        showMessage(TranslateText(QStringLiteral("This file cannot be shown as a picture.")) + QLatin1Char('\n')
                    + QFileInfo(path).fileName());
        updateCaption();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(picture);
    m_picture->setPixmap(pixmap);
    // The scroll area does not size the label, so it is done here in device-independent pixels:
    // 800 × 600 at a pixel ratio of 2 takes 400 × 300, while the caption still says 800 × 600.
    m_picture->resize(pixmap.deviceIndependentSize().toSize());
    m_pictureArea->horizontalScrollBar()->setValue(0);
    m_pictureArea->verticalScrollBar()->setValue(0);
    m_pages->setCurrentWidget(m_pictureArea);
    // Set before updateCaption, which compares the two paths, and before the signal, whose
    // receivers may ask for shownPicture().
    m_shownPath = path;
    m_shownSize = picture.size();
    updateCaption();
    emit pictureShown(path);
}

void TfrmImageSlider::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setAccessibleName(text);
    m_pages->setCurrentWidget(m_message);
}

// Row 2 of twelve gives name, size and "3 of 12". Before a model is set chosenRow() is -1, so
// m_gallery is not touched while it is null.
void TfrmImageSlider::updateCaption()
{
    const int row = chosenRow();
    if (row < 0) {
        m_caption->clear();
        return;
    }
    const QLocale locale;
    QStringList parts{m_gallery->fileNameAt(row)};
    if (m_shownPath == m_chosenPath && m_shownSize.isValid())
        parts << QStringLiteral("%1 × %2").arg(m_shownSize.width()).arg(m_shownSize.height());
    parts << locale.toString(row + 1) + QLatin1Char(' ') + TranslateText(QStringLiteral("of")) + QLatin1Char(' ')
            + locale.toString(pictureCount());
    m_caption->setText(parts.join(QStringLiteral("    ")));
}

TfrmImageSlider *CreateImageSlider(const QString &dataFolder, QWidget *parent)
{
    auto *slider = new TfrmImageSlider(parent);
    slider->loadPictures(dataFolder);
    return slider;
}
