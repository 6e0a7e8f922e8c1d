#pragma once

#include "store/ItemRecord.h"

#include <QString>

// What assistive tools are told about an item: short texts in place of the views' icons,
// and every text cut to a length a screen reader can speak (SpokenText).
namespace ItemSpeech {

// The kind of item a content-type code stands for: "Text", "File", "Folder", "Picture",
// "Link", "HTML" or "Rich Text" (translated). Codes from 7 up are pictures or files by
// the caption's extension.
QString kindName(qint32 contentType, const QString &caption);
// The accessible text of a table cell: the flag's word when the flag is set (empty when
// not), the kind for the type column, otherwise the display text as SpokenText.
QString cellText(const ItemRecord &record, int column, const QString &displayText);

} // namespace ItemSpeech
