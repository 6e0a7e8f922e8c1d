#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The hot key a "HotKey" setting names: two modifier fields and a key joined by "+", such as
// "CTRL+ALT+V" or "CTRL++F9"; "++" names none. The dialog that writes the setting never
// names a modifier twice nor a key without one, but a hand-edited value is read as leniently
// as the format allows: unknown names count as nothing.
struct QuickHotKey
{
    enum Modifier : quint8 { Alt = 1, Control = 2, Shift = 4 };
    // The key's code: its own character for "A" to "Z" and "0" to "9", 112 to 123 for "F1"
    // to "F12", 0 for anything else.
    enum : int { F1 = 112, F12 = 123 };

    quint8 modifiers = 0; // Modifier flags
    int key = 0;

    // Nothing when the setting names no hot key ("++", or an empty key field).
    static std::optional<QuickHotKey> parse(const QString &setting);

    friend bool operator==(const QuickHotKey &, const QuickHotKey &) = default;
};
