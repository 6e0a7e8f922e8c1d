#pragma once

class QWidget;

// Replaces the texts of a window with their translations into the language now chosen:
// its title, and for the window and every widget and action it owns, texts, tool tips,
// status tips, accessible names and descriptions, placeholder texts, group box titles, tab
// and tool box page titles, spin box prefixes and suffixes, combo box items, list items,
// tree and table header captions and item texts. The keys are the texts as they stand, so
// a window translated a second time is looked up by its translated texts. With English
// chosen nothing is done.
//
// What the user typed or the program loaded as a value (the text of line and text editors,
// of editable combo boxes and spin boxes) is no program text and stays as it is.
void TranslateForm(QWidget *window);

// Leaves the widget's texts out of TranslateForm: for lists of names (languages, files)
// that merely look like words.
void keepTextsUntranslated(QWidget *widget);
