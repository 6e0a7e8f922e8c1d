#pragma once

#include "QuickHotKey.h"

#include <QString>

#include <optional>

class GlobalHotKey;

// RegisterQuickHotKey: lets the key held so far go and takes the one the "HotKey" setting
// names. A setting that names none, or a key another program holds, leaves none held: the
// user is not told (the menu can still be opened by `tucklo-cli popup`), but a refusal is
// logged. Returns the key held, if any.
std::optional<QuickHotKey> RegisterQuickHotKey(GlobalHotKey &hotKey, const QString &setting);

// The Qt key of a parsed hot key's code; 0 for a code that names no key.
int QtKeyOf(const QuickHotKey &hotKey);
Qt::KeyboardModifiers QtModifiersOf(const QuickHotKey &hotKey);
