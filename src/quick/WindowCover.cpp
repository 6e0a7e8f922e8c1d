/*
 * Subtracts window rectangles from a region; with none above, only empty bounds count as covered.
 */
#include "WindowCover.h"

#include <QRegion>

bool IsEntirelyCovered(const QRect &bounds, const QList<QRect> &above)
{
    QRegion uncovered(bounds.normalized());
    for (const QRect &window : above) {
        if (uncovered.isEmpty())
            break;
        uncovered -= window.normalized();
    }
    return uncovered.isEmpty();
}
