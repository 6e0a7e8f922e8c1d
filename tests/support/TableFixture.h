#pragma once

#include "common/DateTimeNumber.h"
#include "history/ColumnFilterModel.h"
#include "history/ItemGroupingModel.h"
#include "history/ItemModel.h"
#include "history/ItemSearch.h"
#include "history/ItemViews.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileTypeIcons.h"
#include "settings/SettingsStore.h"
#include "store/ItemIcons.h"
#include "store/ItemTable.h"

#include <QAbstractItemModelTester>
#include <QStringList>
#include <QTemporaryDir>

// A real item table with the item model and the search filter over it, and a clock
// whose "today" is Saturday 14 March 2026, 09:26:53 unless a test moves it.
struct ItemModelParts
{
    ItemModelParts()
    {
        model.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        model.setClock(clock);
        search.setSourceModel(&model);
    }

    QTemporaryDir folder;
    FakeFileTypeIcons fileTypes;
    ItemIcons icons{folder.filePath(QStringLiteral("Icons.stm")), fileTypes};
    SettingsStore settings;
    FakeClock clock;
    ItemTable table;
    ItemModel model{table, icons, settings};
    ItemFilterModel search;
    // Qt's model tester checks the model's invariants (rows and parents agree, indexes stay
    // valid, signals match the rows) after every change a test makes; a broken invariant
    // ends the test program with the tester's message.
    QAbstractItemModelTester searchTester{&search, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// The card and table views over those parts, as the main window builds them, not shown.
struct ItemViewParts : ItemModelParts
{
    ItemViewParts() { views.setClock(clock); }

    ItemViews views{model, search, settings, nullptr};
    QAbstractItemModelTester columnFiltersTester{&views.columnFilters(),
                                                 QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester groupingTester{&views.grouping(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// The table view's chain of models without widgets: item model, search filter, column
// filters and sort order, grouping.
class TableFixture : public ItemModelParts
{
public:
    TableFixture()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates); // weeks start on Sunday
        filters.setSourceModel(&search);
        filters.setClock(clock);
        filters.setLocale(english);
        grouping.setSourceModel(&filters);
        grouping.setClock(clock);
        grouping.setLocale(english);
    }

    static double at(QDate date, QTime time = QTime(12, 0))
    {
        return DateTimeNumber::fromDateTime(QDateTime(date, time));
    }

    qint64 add(const QString &caption, const QString &group = {}, double lastUsed = at(QDate(2026, 3, 14)))
    {
        ItemRecord record;
        record.caption = caption;
        record.theContent = caption;
        record.group = group;
        record.lastUsed = lastUsed;
        return table.append(record);
    }

    // Changes an item as the program does: a copy of its row, changed and posted.
    template <typename Change>
    void change(qint64 id, Change &&how)
    {
        ItemRecord record = *table.findById(id);
        how(record);
        table.post(record);
    }

    // The grouped rows as text: "Group: work (2 Items)" followed by "  caption" lines.
    static QStringList tree(const QAbstractItemModel &rows)
    {
        QStringList lines;
        for (int top = 0; top < rows.rowCount(); ++top) {
            const QModelIndex parent = rows.index(top, colCaption);
            lines << parent.data().toString();
            for (int child = 0; child < rows.rowCount(parent.siblingAtColumn(0)); ++child)
                lines << QStringLiteral("  ")
                        + rows.index(child, colCaption, parent.siblingAtColumn(0)).data().toString();
        }
        return lines;
    }

    // The same source grouped from scratch, for comparing with what changes built up.
    QStringList freshTree() const
    {
        ItemGroupingModel fresh;
        fresh.setClock(clock);
        fresh.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        fresh.setSourceModel(const_cast<ColumnFilterModel *>(&filters));
        fresh.setGroupColumn(grouping.groupColumn());
        if (grouping.sortColumn() >= 0)
            fresh.sort(grouping.sortColumn(), grouping.sortOrder());
        return tree(fresh);
    }

    ColumnFilterModel filters;
    ItemGroupingModel grouping;
    QAbstractItemModelTester filtersTester{&filters, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester groupingTester{&grouping, QAbstractItemModelTester::FailureReportingMode::Fatal};
};
