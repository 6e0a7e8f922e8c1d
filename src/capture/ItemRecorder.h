#pragma once

#include "CaptureContext.h"

#include <QString>

// The one way a new item enters the item table.
class ItemRecorder
{
public:
    explicit ItemRecorder(CaptureContext &context) : m_context(context) {}

    // Appends an item for the content unless its application is excluded or the content
    // gives no caption; applies the retention limits first. captionOrPath is the caption
    // of rich text, or the path measured for file, folder and picture items. Returns the
    // new item's ID, 0 when no row was appended. Errors propagate (the caller retries).
    qint64 RecordItem(const QString &content, qint32 contentType, const QString &captionOrPath, bool refresh);

    // ID of an item whose TheContent equals the text exactly; 0 when none.
    qint64 FindDuplicateContent(const QString &text) const;

private:
    CaptureContext &m_context;
};
