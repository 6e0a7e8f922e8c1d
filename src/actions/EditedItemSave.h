#pragma once

#include <QString>

class ItemTable;

// "Save changes" after editing a text item in place: TheContent becomes the trimmed text
// with CR LF after every line, Caption its first line (at most 255 characters) and
// ItemSize its length in kilobytes. Text that is unchanged or empty once trimmed is not
// stored, nor is anything for an item that is not plain text. Returns true when the item
// was changed (and so saved).
bool SaveEditedItem(ItemTable &table, qint64 id, const QString &editedText);
