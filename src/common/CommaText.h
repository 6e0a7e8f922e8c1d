#pragma once

#include <QString>
#include <QStringList>

// The two list forms kept in single setting values.
//
// Comma text: items joined by ","; an item holding a blank, a control character, a comma
// or a double quote is written between double quotes with inner quotes doubled, and a
// list of exactly one empty item is written as "". Reading splits at commas and at blanks
// (any character up to U+0020) outside quotes and removes the quotes.
//
// Ticked-captions text: ";" followed by length ":" text for each ticked item, in list
// order, or the empty string when nothing is ticked. Example: ";4:.txt4:.xml".
namespace CommaText {

QString join(const QStringList &items);
QStringList split(const QString &text);

} // namespace CommaText

namespace TickedCaptions {

// tickedItems are the ticked items only, in list order.
QString text(const QStringList &tickedItems);
// The ticked items named by a ticked-captions text. A text that breaks the form (missing
// ";" or ":", a bad or too large length) yields the items read before the break.
QStringList tickedItems(const QString &text);

} // namespace TickedCaptions
