#pragma once

#include <QString>

// Texts given to assistive tools are cut to a length a screen reader can speak, however
// large the item they come from.
constexpr int MaxSpokenLength = 200;

// The text on one line, blanks collapsed, at most MaxSpokenLength characters, ending in an
// ellipsis when cut. Reads no more of the text than it keeps.
QString SpokenText(const QString &text);
