#pragma once

#include "CaptureContext.h"

#include <QString>

#include <memory>

class SourceApplications;

// The one way a new item enters the item table.
class ItemRecorder
{
public:
    explicit ItemRecorder(CaptureContext &context);
    ~ItemRecorder();

    // Appends an item for the content unless its application is excluded or the content
    // gives no caption; applies the retention limits first. captionOrPath is the caption
    // of rich text, or the path measured for file, folder and picture items. Returns the
    // new item's ID, 0 when no row was appended. Errors propagate (the caller retries).
    qint64 RecordItem(const QString &content, qint32 contentType, const QString &captionOrPath, bool refresh);

    // ID of an item whose TheContent equals the text exactly; 0 when none.
    qint64 FindDuplicateContent(const QString &text) const;

    // While held, the program that owns the clipboard and the window in front are asked
    // once and their answers kept: a batch of items handed over at one moment comes from
    // one place, and asking the desktop for each would cost more than keeping the item.
    void holdSources();
    void releaseSources();

private:
    SourceApplications &sources() const;

    CaptureContext &m_context;
    std::unique_ptr<SourceApplications> m_heldSources;
};
