#pragma once

#include "ItemRecord.h"
#include "RecordCodec.h"

#include <QHash>
#include <QObject>
#include <QVector>

// The item table: every kept item is one row, held in memory in append order (which is
// also ascending ID order). Rows are identified by ID; readers get positions or IDs, never
// a shared cursor. Every change is announced, so that persistence and views can follow.
class ItemTable : public QObject
{
    Q_OBJECT

public:
    explicit ItemTable(QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    const ItemRecord &at(int row) const { return m_rows[row]; }
    const QVector<ItemRecord> &rows() const { return m_rows; }
    // Row position of an ID (binary search), -1 when absent.
    int rowOfId(qint64 id) const;
    const ItemRecord *findById(qint64 id) const;
    // The ID the next appended row gets.
    qint64 nextId() const { return m_nextId; }

    // Appends a row; the table assigns its ID (record.id is ignored) and cuts long texts.
    // Emits rowAppended. Returns the new ID.
    qint64 append(ItemRecord record);
    // Replaces the row with record.id (texts cut). Emits rowChanged. False when absent.
    bool post(const ItemRecord &record);
    // Emits rowDeleted after the row is gone. False when absent.
    bool remove(qint64 id);
    // Removes many rows in one pass over the table (a purge of old items); emits rowDeleted
    // for each removed ID. Returns how many were removed; absent IDs are skipped.
    int removeMany(const QList<qint64> &ids);
    // Closes and reopens the table empty with the ID counter at 1. Emits tableReset.
    void clear();
    // Takes over rows and ID counter as a whole (a stored table of the same layout).
    // Rows must be in ascending ID order. Emits tableReset.
    void adopt(QVector<ItemRecord> rows, qint64 nextId);
    // After the whole table was written to a container: the contents at spans (one per row,
    // in row order; a size of 0 for one not written as UTF-8) are read from source from now
    // on instead of memory. The values do not change, so nothing is announced.
    void keepContentsIn(const std::shared_ptr<const ContentSource> &source,
                        const QVector<RecordCodec::ContentSpan> &spans);

    // IDs in the order of a named index: "" (append order), "checklimits" (LastUsed
    // ascending), "lastused" (LastUsed descending), "mostused" (TimesUsed descending).
    // Names are compared without regard to case; equal keys keep append order.
    QList<qint64> idsInIndexOrder(const QString &indexName) const;
    // IDs, in append order, of the rows matching a filter expression: "favorite=true" or
    // "lastused < " followed by a date-time number. Field names without regard to case.
    // Throws TuckloError for an expression it cannot read.
    QList<qint64> idsMatchingFilter(const QString &expression) const;

    // Searches by value. The content search goes through a hash index, not a scan.
    QList<qint64> findByContent(const QString &content) const;
    qint64 findByCaption(const QString &caption, Qt::CaseSensitivity sensitivity) const; // 0 when none
    qint64 findByCaptionAndCopiedFrom(const QString &caption,
                                      const QString &copiedFrom) const; // case-insensitive; 0 when none
    QList<qint64> findByContentType(qint32 contentType) const;

signals:
    void rowAppended(qint64 id);
    void rowChanged(qint64 id);
    void rowDeleted(qint64 id);
    void tableReset();

private:
    void indexContent(const ItemRecord &record);
    void unindexContent(const ItemRecord &record);
    void rebuildContentIndex();

    QVector<ItemRecord> m_rows;
    QMultiHash<size_t, qint64> m_contentIndex; // hash of TheContent -> ID
    qint64 m_nextId = 1;
};
