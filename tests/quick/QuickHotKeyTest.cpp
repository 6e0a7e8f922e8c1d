#include "quick/QuickHotKey.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Key = QuickHotKey;

struct HotKeyCase
{
    const char *setting;
    std::optional<QuickHotKey> expected;
};

TEST(QuickHotKeyTest, ReadsTheSettingAsItsFormatSays)
{
    const HotKeyCase cases[] = {
        {"CTRL+ALT+V", Key{Key::Control | Key::Alt, 'V'}},
        {"++", std::nullopt},
        {"CTRL++", std::nullopt},
        {"", std::nullopt},
        {"CTRL++F11", Key{Key::Control, 122}},
        {"ALT++7", Key{Key::Alt, '7'}},
        {"SHIFT+CTRL+F1", Key{Key::Shift | Key::Control, Key::F1}},
        {"++F12", Key{0, Key::F12}},
        {"CTRL+CTRL+A", Key{Key::Control, 'A'}},             // named twice, counted once
        {"ctrl+WIN+B", Key{0, 'B'}},                         // unknown names count as nothing
        {"CTRL+ALT+F13", Key{Key::Control | Key::Alt, 'F'}}, // not a function key: its first letter
        {"CTRL+ALT+v", Key{Key::Control | Key::Alt, 0}},
        {"CTRL+ALT+%", Key{Key::Control | Key::Alt, 0}},
        {"V", Key{0, 'V'}},            // no "+": both modifier fields empty
        {"ALT+V", Key{Key::Alt, 'V'}}, // one "+": the second field is empty
        {"CTRL+ALT+X+Y", Key{Key::Control | Key::Alt, 'X'}},
    };
    for (const HotKeyCase &c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(QuickHotKey::parse(QString::fromLatin1(c.setting)), c.expected);
    }
}

} // namespace
