#pragma once

#include "CaptureContext.h"

#include <QString>

class ItemRecorder;

// What a capture of one path did.
struct FileCaptureResult
{
    bool kept = false;   // a new item, a replaced stored copy, or our own clipboard's path
    qint64 itemId = 0;   // the item it made or found current; 0 when none
};

// The one way a path becomes an item: stored copies, versions and zipped storage.
class FileCapture
{
public:
    FileCapture(CaptureContext &context, ItemRecorder &recorder) : m_context(context), m_recorder(recorder) {}

    FileCaptureResult CaptureFileOrFolder(const QString &path);

private:
    CaptureContext &m_context;
    ItemRecorder &m_recorder;
};
