/*
 * Adds a filter button to the right end of filterable header sections and turns a click on it into
 * filterButtonClicked, keeping that click from sorting or moving the section. Painting and hit
 * testing both take the button's place from buttonIn(), so the drawn button and the clickable area
 * follow the same width and visibility rules. The mouse handlers keep the pressed button, the
 * hovered button and the hovered section, and painting reads these to decide whether a narrow
 * section shows its button and how it looks.
 */
#include "ItemTableHeader.h"

#include "common/Translate.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <QToolTip>

namespace {
// Below this width a section has no button even while it filters. At exactly 36 the 18 pixel
// button leaves 18 for the caption.
constexpr int MinimumWidthWithButton = 36;
// Narrower sections show their button only under the mouse or while they filter, so
// that their caption has the room when it is not needed.
constexpr int AlwaysShownWidth = 90;
} // namespace

ItemTableHeader::ItemTableHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setMouseTracking(true);
}

// Both functions are kept and called again during painting and mouse moves, so they should be
// quick, and what they capture must stay valid while the header can call them. Until a filterable
// function is set, no section has a button.
void ItemTableHeader::setFilterState(std::function<bool(int)> filterable, std::function<bool(int)> filtered)
{
    m_filterable = std::move(filterable);
    m_filtered = std::move(filtered);
    viewport()->update();
}

QRect ItemTableHeader::buttonIn(const QRect &section, int logicalIndex) const
{
    if (!m_filterable || !m_filterable(logicalIndex) || section.width() < MinimumWidthWithButton)
        return {};
    const bool filtered = m_filtered && m_filtered(logicalIndex);
    // A section 60 pixels wide shows its button while hovered, pressed or filtered; one of 90
    // shows it regardless. The test for m_pressed keeps the button drawn while the mouse is held,
    // when mouseMoveEvent() sets the hovered section to -1.
    if (section.width() < AlwaysShownWidth && logicalIndex != m_hoveredSection && logicalIndex != m_pressed
        && !filtered)
        return {};
    // QRect::right() is the last pixel inside, hence the + 1: a section at 100 with width 90 ends
    // at 189, and its button covers 172 to 189.
    return QRect(section.right() - ButtonWidth + 1, section.top(), ButtonWidth, section.height());
}

QRect ItemTableHeader::filterButtonRect(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return {};
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), viewport()->height());
    return buttonIn(section, logicalIndex);
}

int ItemTableHeader::buttonAt(const QPoint &pos) const
{
    const int logical = logicalIndexAt(pos);
    // logicalIndexAt() gives -1 beyond the last section.
    return logical >= 0 && filterButtonRect(logical).contains(pos) ? logical : -1;
}

void ItemTableHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QRect button = buttonIn(rect, logicalIndex);
    if (button.isNull()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The style may leave the painter clipped to the section it drew.
    painter->save();
    // The base class gets only the space left of the button, so a long caption is cut before it
    // instead of running beneath it.
    QHeaderView::paintSection(painter, rect.adjusted(0, 0, -button.width(), 0), logicalIndex);
    painter->restore();
    painter->save();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = button;
    option.section = logicalIndex;
    option.position = QStyleOptionHeader::Middle;
    option.state |= QStyle::State_Enabled;
    if (logicalIndex == m_hovered)
        option.state |= QStyle::State_MouseOver;
    if (logicalIndex == m_pressed)
        option.state |= QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    drawButton(painter, button, logicalIndex);
    painter->restore();
}

// A small funnel: outlined while the column is not filtered, filled while it is.
void ItemTableHeader::drawButton(QPainter *painter, const QRect &button, int logicalIndex) const
{
    const bool filtered = m_filtered && m_filtered(logicalIndex);
    const QPointF centre = QRectF(button).center();
    QPainterPath funnel;
    funnel.moveTo(centre + QPointF(-5, -4));
    funnel.lineTo(centre + QPointF(5, -4));
    funnel.lineTo(centre + QPointF(1, 1));
    funnel.lineTo(centre + QPointF(1, 5));
    funnel.lineTo(centre + QPointF(-1, 4));
    funnel.lineTo(centre + QPointF(-1, 1));
    funnel.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor ink = palette().color(filtered ? QPalette::Highlight : QPalette::WindowText);
    if (!filtered && logicalIndex != m_hovered)
        ink.setAlphaF(0.5);
    painter->setPen(QPen(ink, 1.2));
    painter->setBrush(filtered ? QBrush(ink) : Qt::NoBrush);
    painter->drawPath(funnel);
}

QSize ItemTableHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Room is reserved even if the button is hidden at the moment, so a column fitted to its
    // contents keeps its caption whole when the button appears.
    if (m_filterable && m_filterable(logicalIndex))
        size.rwidth() += ButtonWidth;
    return size;
}

void ItemTableHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Assigned before the test, so a left press elsewhere also clears an earlier value.
        m_pressed = buttonAt(event->position().toPoint());
        if (m_pressed >= 0) {
            viewport()->update();
            event->accept();
            return; // neither sorts nor starts a move
        }
    }
    QHeaderView::mousePressEvent(event);
}

void ItemTableHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed >= 0) {
        const int pressed = std::exchange(m_pressed, -1);
        viewport()->update();
        event->accept();
        if (buttonAt(event->position().toPoint()) == pressed)
            emit filterButtonClicked(pressed);
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void ItemTableHeader::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int section = event->buttons() == Qt::NoButton ? logicalIndexAt(pos) : -1;
    if (section != m_hoveredSection) {
        m_hoveredSection = section;
        viewport()->update();
    }
    // Must come after m_hoveredSection is updated, because buttonAt() finds a narrow section's
    // button only once that section counts as hovered.
    const int hovered = event->buttons() == Qt::NoButton ? buttonAt(pos) : -1;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        viewport()->update();
    }
    // The base class never got the press, so it must not get the moves that belong to it.
    if (m_pressed >= 0) {
        event->accept();
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void ItemTableHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Quick clicks on the button open the list again rather than resizing the column.
    if (buttonAt(event->position().toPoint()) >= 0) {
        // Qt sends the double click in place of the second press; handled as a press, it arms the
        // button for the release that follows.
        mousePressEvent(event);
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

bool ItemTableHeader::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (buttonAt(help->pos()) >= 0) {
            QToolTip::showText(help->globalPos(), TranslateText(QStringLiteral("Filter list")), this);
            return true;
        }
    } else if (event->type() == QEvent::Leave && (m_hovered >= 0 || m_hoveredSection >= 0)) {
        // No mouse move comes once the pointer has left, so the hover state would otherwise stay
        // and keep a narrow section's button visible.
        m_hovered = -1;
        m_hoveredSection = -1;
        viewport()->update();
    }
    return QHeaderView::viewportEvent(event);
}
