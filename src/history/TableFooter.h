#pragma once

#include <QHash>
#include <QLocale>
#include <QWidget>

class QAbstractItemModel;
class QTreeView;

// The number and the summed size of the items a flat item list shows, kept up to date
// change by change: rows coming and going add and subtract their own sizes, and a
// change of size replaces the row's old size.
class FooterTotals : public QObject
{
    Q_OBJECT

public:
    explicit FooterTotals(QAbstractItemModel &rows, QObject *parent = nullptr);

    qint64 count() const
    {
        countIfStale();
        return m_sizeOfId.size();
    }
    double sizeSum() const
    {
        countIfStale();
        return m_sum;
    }

signals:
    void changed();

private:
    // A new set of rows is counted when a total is asked for, not when the rows arrive: a
    // hidden table view costs nothing at start.
    void rebuild();
    void countIfStale() const;
    void add(int first, int last);
    void subtract(int first, int last);
    void update(int first, int last);
    qint64 idAt(int row) const;
    double sizeAt(int row) const;

    QAbstractItemModel &m_rows;
    mutable QHash<qint64, double> m_sizeOfId;
    mutable double m_sum = 0;
    mutable bool m_stale = true;
};

// The footer under the table view: under the caption column the number of shown items
// (",0 Items"), under the size column their summed size (",0.00"). It follows the
// columns when they are resized, moved, hidden or scrolled sideways.
class TableFooter : public QWidget
{
    Q_OBJECT

public:
    // rows: the flat list of shown items (filtered, before grouping).
    TableFooter(QTreeView &view, QAbstractItemModel &rows, QWidget *parent = nullptr);

    void setLocale(const QLocale &locale);
    QString countText() const;
    QString sizeText() const;
    // Where the texts stand in the footer; empty when their column is hidden.
    QRect countRect() const { return cellRect(CountColumn); }
    QRect sizeRect() const { return cellRect(SizeColumn); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static const int CountColumn;
    static const int SizeColumn;
    QRect cellRect(int column) const;
    // Tells assistive tools the totals. A hidden footer (the card view shown) leaves that
    // until it is shown, so that its rows are not counted for nobody.
    void describeTotals();

    QTreeView &m_view;
    FooterTotals m_totals;
    QLocale m_locale;
    bool m_descriptionStale = false;
};
