/*
 * Brings the edited text into its stored form before comparing it with the record, so blanks added
 * around the text alone do not count as an edit.
 */
#include "PreviewEdit.h"

#include "capture/Recognition.h"
#include "store/ItemRecord.h"

bool ApplyTextEdit(ItemRecord &item, const QString &editedText)
{
    const QString trimmed = editedText.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QStringList lines = SplitLines(trimmed);
    const QString content = JoinLinesCrLf(lines);
    if (content == item.theContent)
        return false;
    item.theContent = content;
    item.caption = lines.value(0).left(255);
    item.itemSize = content.size() / 1024.0;
    return true;
}
