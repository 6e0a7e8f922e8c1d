#pragma once

#include <QImage>

// The icons of the seven fixed content types (0 text ... 6 rich text), drawn in code so
// that they are sharp at 24x24 and the same on every machine.
namespace BuiltInIcons {

constexpr int Count = 7;
constexpr int Size = 24;

// A 24x24 ARGB32 image for content type 0..6; a null image for any other code.
QImage icon(int contentType);

} // namespace BuiltInIcons
