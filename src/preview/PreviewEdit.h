#pragma once

#include <QString>

struct ItemRecord;

// Takes the edited text of a text item into the record: the trimmed text with CR LF after
// every line as TheContent, its first line (at most 255 characters) as Caption and its
// size in kilobytes. Returns false, leaving the record alone, when the text is blank or
// the item already holds it.
bool ApplyTextEdit(ItemRecord &item, const QString &editedText);
