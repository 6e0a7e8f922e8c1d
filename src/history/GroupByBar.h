#pragma once

#include <QWidget>

class ColumnFilterModel;
class ItemGroupingModel;
class QComboBox;
class QLabel;
class QToolButton;

// The strip above the table view: "Group by:" with a choice of the columns that can
// form groups, buttons that expand and collapse all groups while grouped, and, while
// column filters apply, which columns filter and a button that clears them.
class GroupByBar : public QWidget
{
    Q_OBJECT

public:
    GroupByBar(ItemGroupingModel &grouping, ColumnFilterModel &filters, QWidget *parent = nullptr);

    QComboBox *groupChoice() const { return m_choice; }
    QLabel *filterSummary() const { return m_filters; }

signals:
    void groupColumnChosen(int column); // -1: no grouping
    void expandAllRequested();
    void collapseAllRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showGrouping();
    void showFilters();

    ItemGroupingModel &m_grouping;
    ColumnFilterModel &m_filterModel;
    QComboBox *m_choice;
    QToolButton *m_expand;
    QToolButton *m_collapse;
    QLabel *m_filters;
    QToolButton *m_clearFilters;
};
