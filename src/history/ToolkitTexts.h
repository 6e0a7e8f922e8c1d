#pragma once

#include <QString>

// The fixed texts of the item grid's filter lists, date groups and filter pop-up. They keep
// the language they had when TranslateToolkitTexts last ran (the main window runs it when it
// is made and after the settings dialog closed with OK), English before that.
//
// The set is the fixed list of texts a grid of this kind carries, in its customary order;
// ours shows some of them, and the rest are kept in the list (marked unused in the .cpp) so
// that translation files stay complete for a grid that may show them later.
namespace ToolkitTexts {

// The text shown for an English toolkit text; a text that is not one of them is returned
// through TranslateText.
QString text(const QString &english);

// Every English toolkit text, in the list's order (59 texts; "Today" twice: the filter
// list's and the date picker's).
QStringList englishTexts();

} // namespace ToolkitTexts

// Translates the toolkit texts into the language now chosen and installs them.
void TranslateToolkitTexts();
