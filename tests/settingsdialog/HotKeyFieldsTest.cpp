/*
 * Checks the hot key as three texts, two modifiers and a key: how they are read from a setting,
 * written back and corrected after a change. No dialog is needed, as the rules work on the plain
 * values.
 */
#include "settingsdialog/HotKeyFields.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

TEST(HotKeyFields, TheSettingSelectsTheEntriesItNames)
{
    // Empty parts keep their place: "ALT++9" gives ALT, nothing and 9. Text beyond the third part
    // empties the key and is not cut off, so "CTRL+ALT+V+X" does not become CTRL+ALT+V.
    const std::pair<const char *, HotKeyFields> cases[] = {
        {"CTRL+ALT+F5", {"CTRL", "ALT", "F5"}},
        {"++", {"", "", ""}},
        {"ctrl+shift+v", {"CTRL", "SHIFT", "V"}},
        {"ALT++9", {"ALT", "", "9"}},
        // A text that is no entry selects nothing, in its own list only.
        {"META+ALT+V", {"", "ALT", "V"}},
        {"CTRL+ALT+F13", {"CTRL", "ALT", ""}},
        {"CTRL+ALT+V+X", {"CTRL", "ALT", ""}},
        {"", {"", "", ""}},
        {"CTRL", {"CTRL", "", ""}}};
    for (const auto &[setting, shown] : cases) {
        const HotKeyFields fields = HotKeyFields::fromSetting(QLatin1String(setting));
        EXPECT_EQ(fields, shown) << setting << " gave " << fields.setting().toStdString();
    }
}

TEST(HotKeyFields, WritesTheListsJoinedByPlusAndNothingChosenAsTwoPlusSigns)
{
    EXPECT_EQ((HotKeyFields{"CTRL", "ALT", "F5"}).setting(), QStringLiteral("CTRL+ALT+F5"));
    EXPECT_EQ((HotKeyFields{"CTRL", "", "F9"}).setting(), QStringLiteral("CTRL++F9"));
    EXPECT_EQ(HotKeyFields{}.setting(), QStringLiteral("++"));
}

TEST(HotKeyFields, NeverTheSameModifierTwiceNorAKeyWithoutModifier)
{
    using Field = HotKeyFields::Field;
    // Each row holds the lists before, the list just changed, and the lists after. Of two equal
    // modifiers the second gives way, whichever was changed; one modifier in either list is enough
    // to keep the key.
    const std::tuple<HotKeyFields, Field, HotKeyFields> cases[] = {
        {{"CTRL", "CTRL", "V"}, Field::First, {"CTRL", "", "V"}},
        {{"ALT", "ALT", "V"}, Field::Second, {"ALT", "", "V"}},
        {{"", "", "V"}, Field::Key, {"", "", ""}},
        {{"", "", "V"}, Field::First, {"", "", ""}},
        {{"", "SHIFT", "V"}, Field::First, {"", "SHIFT", "V"}},
        {{"CTRL", "ALT", "V"}, Field::Key, {"CTRL", "ALT", "V"}}};
    for (const auto &[before, changed, after] : cases) {
        HotKeyFields fields = before;
        fields.applyRules(changed);
        EXPECT_EQ(fields, after) << before.setting().toStdString() << " became " << fields.setting().toStdString();
    }
}

} // namespace
