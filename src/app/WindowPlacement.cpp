/*
 * Turns the stored position settings into window bounds for a given screen, and writes bounds back
 * under the same keys.
 */
#include "WindowPlacement.h"

#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <cmath>

namespace {
// Half the free space, rounded to the nearest integer with ties to even.
int centred(int screenExtent, int windowExtent)
{
    // 921 free pixels give 460.5 and so 460, while 923 give 461.5 and so 462. A window wider than
    // the screen gives a negative position, which the caller raises to 0.
    return int(std::nearbyint((screenExtent - windowExtent) / 2.0));
}
} // namespace

WindowPlacement RestoreWindowPlacement(const SettingsStore &settings, const QSize &screenSize)
{
    WindowPlacement placement;
    if (settings.read(SettingKeys::Maximized)) {
        placement.maximized = true;
        // The bounds stay empty here, so callers must look at maximized first.
        return placement;
    }
    const int height = settings.read(SettingKeys::Height);
    const int width = settings.read(SettingKeys::Width);
    const int left = settings.read(SettingKeys::Left, centred(screenSize.width(), width));
    const int top = settings.read(SettingKeys::Top, centred(screenSize.height(), height));
    QRect bounds(left, top, width, height);

    // One side too large replaces both: 2000 x 600 on a 1920 x 1080 screen becomes 1000 x 720.
    if (bounds.width() > screenSize.width() || bounds.height() > screenSize.height())
        bounds.setSize(WindowPlacement::defaultSize);
    bounds.moveTo(std::max(bounds.left(), 0), std::max(bounds.top(), 0));
    placement.bounds = bounds;
    return placement;
}

void SaveWindowPlacement(SettingsStore &settings, const QRect &bounds, bool maximized)
{
    settings.write(SettingKeys::Left, bounds.left());
    settings.write(SettingKeys::Top, bounds.top());
    settings.write(SettingKeys::Height, bounds.height());
    settings.write(SettingKeys::Width, bounds.width());
    settings.write(SettingKeys::Maximized, maximized);
}
