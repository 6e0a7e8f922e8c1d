#pragma once

#include "CaptureContext.h"

#include <QString>
#include <functional>

class ItemRecorder;

// What a capture of one path did.
struct FileCaptureResult
{
    bool kept = false; // a new item, a replaced stored copy, or our own clipboard's path
    qint64 itemId = 0; // the item it made or found current; 0 when none
};

// The one way a path becomes an item: stored copies, versions and zipped storage.
class FileCapture
{
public:
    FileCapture(CaptureContext &context, ItemRecorder &recorder) : m_context(context), m_recorder(recorder) {}

    // Tells whether the clipboard holds what the program itself just put there (the
    // dispatcher's CopyFromWithin); false until set.
    void setCopyFromWithin(std::function<bool()> copyFromWithin) { m_copyFromWithin = std::move(copyFromWithin); }

    // Keeps the file or folder at path (absolute). Returns kept false when a setting, a
    // limit, the user's answer or the program's own storage leaves it out, and for a path
    // whose last part is no plain file name. Anything in the data folder (followed through
    // links) and a name too long for the stored copy's archive are refused with a notice to
    // the user, unless the program put the path on the clipboard itself. Throws TuckloError
    // when a copy fails; copies made before stay and no item is recorded.
    FileCaptureResult CaptureFileOrFolder(const QString &path);

private:
    CaptureContext &m_context;
    ItemRecorder &m_recorder;
    std::function<bool()> m_copyFromWithin = [] { return false; };
};
