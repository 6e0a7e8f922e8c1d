/*
 * Rebuilds a text item's content, caption and size from edited text and posts them together, after
 * turning away edits that change nothing.
 */
#include "EditedItemSave.h"

#include "capture/Recognition.h"
#include "store/ItemTable.h"

namespace {
constexpr int MaxEditedCaptionLength = 255;
}

bool SaveEditedItem(ItemTable &table, qint64 id, const QString &editedText)
{
    const ItemRecord *found = table.findById(id);
    if (!found || found->contentType != ctText)
        return false;
    // Both sides are compared in the stored CR LF form, so bare line feeds from an editor do not
    // count as a change.
    if (JoinLinesCrLf(SplitLines(editedText)) == found->theContent)
        return false;
    const QString trimmed = TrimBlanksAndControls(editedText);
    if (trimmed.isEmpty())
        return false;
    ItemRecord record = *found;
    const QStringList lines = SplitLines(trimmed);
    record.theContent = JoinLinesCrLf(lines);
    record.caption = lines.constFirst();
    cutToSize(record.caption, MaxEditedCaptionLength);
    record.itemSize = double(record.theContent.size()) / 1024;
    return table.post(record);
}
