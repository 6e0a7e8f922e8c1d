/*
 * Works out the side bar's outline and keeps its left edge within the limits of a screen, which
 * need not begin at 0.
 */
#include "SidebarGeometry.h"

#include <algorithm>

namespace SidebarGeometry {

QPolygon shape()
{
    return QPolygon({{0, 0}, {0, Height}, {TabWidth, Height}, {TabWidth, ListsHeight}, {Width, ListsHeight}, {Width, 0}});
}

int defaultLeft(const QRect &screen)
{
    return screen.left() + screen.width() - Width - DefaultRightGap;
}

int draggedLeft(int wantedLeft, const QRect &screen)
{
    const int leftmost = screen.left() + EdgeMargin + 1;
    const int rightmost = screen.left() + screen.width() - EdgeMargin - Width;
    // On a screen from 0 to 1920 the left edge stays between 31 and 1620. At a width of 320 the
    // right limit would be 20, below the left one of 31; std::clamp needs them in order, so the
    // panel then stands at 31.
    return std::clamp(wantedLeft, leftmost, std::max(leftmost, rightmost));
}

int placedLeft(int storedLeft, const QRect &screen)
{
    const int rightmost = screen.left() + screen.width() - Width;
    return std::clamp(storedLeft, screen.left(), std::max(screen.left(), rightmost));
}

} // namespace SidebarGeometry
