/*
 * Shows the grouping and filter state of two models and passes on the user's wishes. A choice in
 * the list or a click on the expand and collapse buttons only sends a signal; the bar doesn't
 * group anything itself. It follows the grouping model's groupColumnChanged and the filter model's
 * columnFiltersChanged, so it also shows changes made elsewhere. Clearing the filters is the
 * exception and goes straight to the filter model.
 */
#include "GroupByBar.h"

#include "ColumnFilterModel.h"
#include "ItemGroupingModel.h"
#include "common/Translate.h"
#include "store/ItemRecord.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace {
// The columns offered, in the table's designed order.
const int groupableColumns[] = {colProtected, colCaption,      colCopiedFrom, colApplicationName, colLastUsed,
                                colGroup,     colWithReminder, colFavorite,   colNotes,           colContentType};
} // namespace

GroupByBar::GroupByBar(ItemGroupingModel &grouping, ColumnFilterModel &filters, QWidget *parent)
    : QWidget(parent), m_grouping(grouping), m_filterModel(filters)
{
    setObjectName(QStringLiteral("GroupByBar"));
    auto *label = new QLabel(TranslateText(QStringLiteral("Group by:")), this);
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("cbGroupBy"));
    m_choice->setAccessibleName(label->text());
    m_choice->setToolTip(TranslateText(QStringLiteral("Group the rows by a column; the header's menu does the same")));
    // Each entry carries its column as item data, with -1 for no grouping, so the position in the
    // list and the column number stay independent.
    m_choice->addItem(TranslateText(QStringLiteral("(none)")), -1);
    for (int column : groupableColumns) {
        QString caption = m_grouping.headerData(column, Qt::Horizontal).toString();
        // This column is named "Type" here, as in the group texts, instead of by its header.
        if (column == colContentType)
            caption = TranslateText(QStringLiteral("Type"));
        m_choice->addItem(caption, column);
    }
    m_choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(m_choice);
    // Arrows on the closed list would regroup the table at every step; they open it instead,
    // and the choice counts when it is committed there.
    m_choice->installEventFilter(this);
    // `activated` comes only from the user's choice, so setting the index in showGrouping doesn't
    // send a request back.
    connect(m_choice, &QComboBox::activated, this,
            [this](int index) { emit groupColumnChosen(m_choice->itemData(index).toInt()); });

    m_expand = new QToolButton(this);
    m_expand->setText(TranslateText(QStringLiteral("Expand All")));
    m_expand->setAutoRaise(true);
    connect(m_expand, &QToolButton::clicked, this, &GroupByBar::expandAllRequested);
    m_collapse = new QToolButton(this);
    m_collapse->setText(TranslateText(QStringLiteral("Collapse All")));
    m_collapse->setAutoRaise(true);
    connect(m_collapse, &QToolButton::clicked, this, &GroupByBar::collapseAllRequested);

    m_filters = new QLabel(this);
    m_filters->setObjectName(QStringLiteral("FilterSummary"));
    m_clearFilters = new QToolButton(this);
    m_clearFilters->setObjectName(QStringLiteral("btnClearFilters"));
    m_clearFilters->setText(TranslateText(QStringLiteral("Clear Filters")));
    m_clearFilters->setAutoRaise(true);
    connect(m_clearFilters, &QToolButton::clicked, &m_filterModel, &ColumnFilterModel::clearColumnFilters);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(6);
    layout->addWidget(label);
    layout->addWidget(m_choice);
    layout->addWidget(m_expand);
    layout->addWidget(m_collapse);
    layout->addStretch(1);
    layout->addWidget(m_filters);
    layout->addWidget(m_clearFilters);

    connect(&m_grouping, &ItemGroupingModel::groupColumnChanged, this, &GroupByBar::showGrouping);
    connect(&m_filterModel, &ColumnFilterModel::columnFiltersChanged, this, &GroupByBar::showFilters);
    // Both models may already hold a state before their first signal, so it is read once here,
    // after all the widgets exist.
    showGrouping();
    showFilters();
}

bool GroupByBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_choice && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Returning true keeps the key from the closed list, which would otherwise change its
            // choice. The open list is a different object and gets its arrow keys as usual.
            m_choice->showPopup();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GroupByBar::showGrouping()
{
    // Keeps the list's own change signals quiet while it only follows the model.
    const QSignalBlocker blocker(m_choice);
    const int at = m_choice->findData(m_grouping.groupColumn());
    // A grouped column that the list doesn't offer shows as "(none)", though the expand and
    // collapse buttons still appear.
    m_choice->setCurrentIndex(at < 0 ? 0 : at);
    m_expand->setVisible(m_grouping.isGrouped());
    m_collapse->setVisible(m_grouping.isGrouped());
}

void GroupByBar::showFilters()
{
    QStringList captions;
    // The captions come from the grouping model's headers, so both models must number their
    // columns alike.
    for (int column : m_filterModel.filteredColumns())
        captions << m_grouping.headerData(column, Qt::Horizontal).toString();
    m_filters->setText(captions.isEmpty() ? QString()
                                          : TranslateText(QStringLiteral("Filtered by")) + QStringLiteral(": ")
                               + captions.join(QStringLiteral(", ")));
    m_filters->setVisible(!captions.isEmpty());
    m_clearFilters->setVisible(!captions.isEmpty());
}
