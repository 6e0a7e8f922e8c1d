#pragma once

#include <QHeaderView>
#include <functional>

// The table view's column header: besides sorting, moving and resizing, each column with
// a filter list shows a small filter button at the right of its section, drawn filled
// while the column is filtered.
class ItemTableHeader : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr int ButtonWidth = 18;

    explicit ItemTableHeader(QWidget *parent = nullptr);

    // Which sections offer a filter list and which of them filter now.
    void setFilterState(std::function<bool(int)> filterable, std::function<bool(int)> filtered);
    // The filter button of a section in the header's viewport; empty when it has none
    // (no filter list, hidden, too narrow, or narrow and neither hovered nor filtering).
    QRect filterButtonRect(int logicalIndex) const;

signals:
    void filterButtonClicked(int logicalIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QRect buttonIn(const QRect &section, int logicalIndex) const;
    int buttonAt(const QPoint &pos) const;
    void drawButton(QPainter *painter, const QRect &button, int logicalIndex) const;

    std::function<bool(int)> m_filterable;
    std::function<bool(int)> m_filtered;
    int m_pressed = -1;
    int m_hovered = -1;        // the section whose button is under the mouse
    int m_hoveredSection = -1; // the section under the mouse
};
