#pragma once

#include <QPolygon>
#include <QRect>

// The side bar's fixed shape and the rules for where it stands along the top edge of its
// screen. The panel is the tab control's area with a small tab under its left end that holds
// the open/close button; folded away, only the lowest part of that tab shows.
namespace SidebarGeometry {

inline constexpr int Width = 270;
inline constexpr int Height = 345;
inline constexpr int ListsHeight = 315; // the tab control; the tab hangs below it
inline constexpr int TabWidth = 30;
inline constexpr int ButtonSize = 25;
inline constexpr int FoldedTop = -320; // only the lowest 25 pixels of the tab show
inline constexpr int OpenTop = 0;
// Kept between the panel and either edge of the screen while it is dragged.
inline constexpr int EdgeMargin = 30;
// Without a stored place the panel's right edge stands this far from the screen's.
inline constexpr int DefaultRightGap = 100;

// The panel's outline in its own coordinates.
QPolygon shape();

// The left edge of a panel that was never placed: screen width - 270 - 100.
int defaultLeft(const QRect &screen);

// Where a drag that would put the left edge at wantedLeft leaves the panel: more than
// EdgeMargin pixels right of the screen's left edge, and its right edge at least EdgeMargin
// pixels left of the screen's right edge. A pointer that overshoots either limit leaves the
// panel at the limit.
int draggedLeft(int wantedLeft, const QRect &screen);

// A stored left edge, moved back onto the screen when the screen has become narrower since.
int placedLeft(int storedLeft, const QRect &screen);

} // namespace SidebarGeometry
