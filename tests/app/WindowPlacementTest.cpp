/*
 * Checks how the window's bounds are restored from the settings for a given screen, and how they
 * are saved. The table of cases covers missing, stored, oversized and negative values; two further
 * tests cover the maximized flag and the keys that are written.
 */
#include "app/WindowPlacement.h"

#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
struct PlacementCase
{
    const char *name;
    // An empty value means that the key is missing from the settings, which is not the same as a
    // stored 0.
    std::optional<int> left, top, width, height;
    QSize screen;
    QRect expected;
};

class RestoreWindowPlacementTest : public ::testing::TestWithParam<PlacementCase>
{};

TEST_P(RestoreWindowPlacementTest, GivesTheExpectedBounds)
{
    const PlacementCase &c = GetParam();
    SettingsStore settings;
    // Only the values a case gives are written, so that the restore has to fall back on its
    // defaults for the others.
    if (c.left)
        settings.write(SettingKeys::Left, *c.left);
    if (c.top)
        settings.write(SettingKeys::Top, *c.top);
    if (c.width)
        settings.write(SettingKeys::Width, *c.width);
    if (c.height)
        settings.write(SettingKeys::Height, *c.height);

    const WindowPlacement placement = RestoreWindowPlacement(settings, c.screen);
    EXPECT_FALSE(placement.maximized);
    EXPECT_EQ(placement.bounds, c.expected);
}

// The defaults centre as (1920 - 1000) / 2 = 460 and (1080 - 720) / 2 = 180. If one side is too
// large, both sides return to the default size. Centring comes before that and uses the stored
// size: in the last case left is (1920 - 2400) / 2 = -240, raised to 0, and top is (1080 - 600) /
// 2 = 240, although the height ends up as 720.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreWindowPlacementTest,
    ::testing::Values(
        // Defaults: 1000 x 720 centred.
        PlacementCase{"defaults", {}, {}, {}, {}, QSize(1920, 1080), QRect(460, 180, 1000, 720)},
        // Half of an odd free space rounds to even: (1281 - 1000) / 2 = 140.5 -> 140; (1001 - 720) / 2 = 140.5 -> 140.
        PlacementCase{"tiesToEven", {}, {}, {}, {}, QSize(1281, 1001), QRect(140, 140, 1000, 720)},
        // (1283 - 1000) / 2 = 141.5 -> 142.
        PlacementCase{"tiesToEvenUp", {}, {}, {}, {}, QSize(1283, 1003), QRect(142, 142, 1000, 720)},
        PlacementCase{"stored", 10, 20, 800, 600, QSize(1920, 1080), QRect(10, 20, 800, 600)},
        // Larger than the screen: 1000 x 720 at the stored position.
        PlacementCase{"tooWide", 30, 40, 3000, 600, QSize(1920, 1080), QRect(30, 40, 1000, 720)},
        PlacementCase{"tooHigh", 30, 40, 800, 2000, QSize(1920, 1080), QRect(30, 40, 1000, 720)},
        // Negative positions become 0.
        PlacementCase{"negative", -50, -7, 800, 600, QSize(1920, 1080), QRect(0, 0, 800, 600)},
        // A window wider than the screen centres to a negative left, which becomes 0.
        PlacementCase{"centredTooWide", {}, {}, 2400, 600, QSize(1920, 1080), QRect(0, 240, 1000, 720)}),
    caseName);
} // namespace

TEST(RestoreWindowPlacement, MaximizedIgnoresTheOtherKeys)
{
    SettingsStore settings;
    settings.write(SettingKeys::Maximized, true);
    // Wider than the screen on purpose: an unusable width must not cancel the maximized state.
    settings.write(SettingKeys::Width, 5000);
    EXPECT_TRUE(RestoreWindowPlacement(settings, QSize(1920, 1080)).maximized);
}

TEST(SaveWindowPlacement, WritesTheFiveKeysOfApplicationPosition)
{
    SettingsStore settings;
    // Four different numbers, so that two keys mixed up would be noticed.
    SaveWindowPlacement(settings, QRect(11, 22, 333, 444), false);
    // The fallback of -1 cannot be confused with a saved value, so a key that was not written
    // fails the check.
    EXPECT_EQ(settings.readInteger(QStringLiteral("Application Position"), QStringLiteral("Left"), -1), 11);
    EXPECT_EQ(settings.readInteger(QStringLiteral("Application Position"), QStringLiteral("Top"), -1), 22);
    EXPECT_EQ(settings.readInteger(QStringLiteral("Application Position"), QStringLiteral("Width"), -1), 333);
    EXPECT_EQ(settings.readInteger(QStringLiteral("Application Position"), QStringLiteral("Height"), -1), 444);
    // Read as text to fix the stored form of false, which is "0".
    EXPECT_EQ(settings.readString(QStringLiteral("Application Position"), QStringLiteral("Maximized"), QString()),
              QStringLiteral("0"));
}
