/*
 * Turns a hot key setting into a key held system-wide. The setting is parsed, its codes are
 * translated to Qt's key and modifiers, and the result is grabbed; failing at any of these steps
 * gives back nothing.
 */
#include "QuickHotKeyRegistration.h"

#include "common/Logging.h"
#include "platform/GlobalHotKey.h"

int QtKeyOf(const QuickHotKey &hotKey)
{
    // Function keys are moved by their distance from F1: code 120 is 8 past 112 and becomes
    // Qt::Key_F1 + 8, which is Qt::Key_F9.
    const int key = hotKey.key;
    if (key >= QuickHotKey::F1 && key <= QuickHotKey::F12)
        return Qt::Key_F1 + (key - QuickHotKey::F1);
    // Letters and digits share their codes with Qt's keys.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return key;
    return 0;
}

Qt::KeyboardModifiers QtModifiersOf(const QuickHotKey &hotKey)
{
    Qt::KeyboardModifiers modifiers;
    if (hotKey.modifiers & QuickHotKey::Control)
        modifiers |= Qt::ControlModifier;
    if (hotKey.modifiers & QuickHotKey::Alt)
        modifiers |= Qt::AltModifier;
    if (hotKey.modifiers & QuickHotKey::Shift)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

std::optional<QuickHotKey> RegisterQuickHotKey(GlobalHotKey &hotKey, const QString &setting)
{
    // The old key goes first, so that every early return below leaves none held instead of one the
    // setting no longer names.
    hotKey.release();
    const std::optional<QuickHotKey> parsed = QuickHotKey::parse(setting);
    if (!parsed)
        return std::nullopt;
    const int key = QtKeyOf(*parsed);
    // A setting can parse and still have key 0, because parse accepts unknown key names.
    if (key == 0) {
        qCInfo(lcQuick) << "The hot key setting names no key this program can take:" << setting;
        return std::nullopt;
    }
    if (!hotKey.grab(QtModifiersOf(*parsed), key)) {
        qCWarning(lcQuick) << "The hot key" << setting
                           << "could not be taken (another program may hold it); the quick menu opens "
                              "only through tucklo-cli popup";
        return std::nullopt;
    }
    return parsed;
}
