/*
 * Lets the user tick filter entries in a popup window and hands the outcome back through one
 * signal, applied(). m_items holds the ticks for m_entries row by row, so both must keep the same
 * order, while m_shown narrows what the list displays; an index from the list has to be mapped
 * through m_shown first. OK, Enter in the find box, a double-click and Clear Filter emit applied()
 * and then close; Cancel closes without it.
 */
#include "ColumnFilterPopup.h"

#include "FilterEntryListModel.h"
#include "ToolkitTexts.h"
#include "common/Translate.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

ColumnFilterPopup::ColumnFilterPopup(const QString &columnCaption, QList<FilterEntry> offered,
                                     const QList<FilterEntry> &chosen, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_entries(std::move(offered))
{
    setObjectName(QStringLiteral("ColumnFilterPopup"));
    // Closing destroys the popup, so it must be created with new, and pointers to it or its
    // widgets must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(TranslateText(QStringLiteral("Filter list")) + QStringLiteral(": ") + columnCaption);

    // Entries of the current filter that the rows no longer offer stay visible, ticked,
    // so that they can be taken off again.
    for (const FilterEntry &entry : chosen) {
        // Must happen before m_items is built from the list. Prepending turns the order round:
        // missing entries A and B end up as B, A at the top.
        if (!m_entries.contains(entry))
            m_entries.prepend(entry);
    }

    auto *title = new QLabel(TranslateText(QStringLiteral("Filter")) + QStringLiteral(": ") + columnCaption, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FilterFind"));
    m_find->setPlaceholderText(TranslateText(QStringLiteral("Find in list")));
    m_find->setClearButtonEnabled(true);

    QFont special = font();
    special.setItalic(true);
    m_items = new FilterEntryListModel(m_entries, chosen, special, fontMetrics().height() + 8, this);
    m_shown = new QSortFilterProxyModel(this);
    m_shown->setSourceModel(m_items);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // A fixed string makes typed characters such as . or * match themselves.
    connect(m_find, &QLineEdit::textChanged, m_shown, &QSortFilterProxyModel::setFilterFixedString);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("FilterList"));
    m_list->setModel(m_shown);
    // The view can then measure one row and reuse its size, which keeps long lists quick.
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_list, &QListView::doubleClicked, this, &ColumnFilterPopup::applyOnly);

    auto *clear = new QPushButton(TranslateText(QStringLiteral("Clear Filter")), this);
    clear->setObjectName(QStringLiteral("btnClearFilter"));
    clear->setAutoDefault(false);
    auto *ok = new QPushButton(ToolkitTexts::text(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(TranslateText(QStringLiteral("Cancel")), this);
    cancel->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, [this] {
        emit applied({});
        close();
    });
    connect(ok, &QPushButton::clicked, this, &ColumnFilterPopup::apply);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // A default button answers Enter by itself only in a QDialog, which this frame is not.
    connect(m_find, &QLineEdit::returnPressed, this, &ColumnFilterPopup::apply);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(title);
    layout->addWidget(m_find);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(280, 360);
    m_find->setFocus();
}

void ColumnFilterPopup::popUpBelow(const QRect &section)
{
    // bottomLeft() still lies inside the section, hence one pixel more.
    QPoint at = section.bottomLeft() + QPoint(0, 1);
    if (const QScreen *screen = QGuiApplication::screenAt(section.center())) {
        const QRect available = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow, when the screen is narrower than the popup. With available x from 0 to
        // 1919 and a width of 280, a section at 1800 moves the popup to 1639.
        at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() - width())));
        // Without room below, the popup goes above the section, but not past the top of the
        // screen.
        if (at.y() + height() > available.bottom())
            at.setY(std::max(available.top(), section.top() - height()));
    }
    move(at);
    show();
}

// Asks m_items and not the narrowed list, so ticked entries hidden by the find text still count.
QList<FilterEntry> ColumnFilterPopup::checkedEntries() const
{
    QList<FilterEntry> checked;
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_items->isChecked(row))
            checked << m_entries[row];
    }
    return checked;
}

void ColumnFilterPopup::setChecked(const FilterEntry &entry, bool checked)
{
    const qsizetype at = m_entries.indexOf(entry);
    if (at >= 0)
        m_items->setChecked(int(at), checked);
}

void ColumnFilterPopup::apply()
{
    // The ticks are read and sent before close() sets off the deletion.
    emit applied(checkedEntries());
    close();
}

void ColumnFilterPopup::applyOnly(const QModelIndex &shownIndex)
{
    // While the list is narrowed, its first row may be entry 5. An invalid index maps to row -1
    // and is refused.
    const int at = m_shown->mapToSource(shownIndex).row();
    if (at < 0 || at >= m_entries.size())
        return;
    // Existing ticks are passed over; this entry becomes the whole filter.
    emit applied({m_entries[at]});
    close();
}
