#pragma once

#include <QList>
#include <QRect>

// True when the rectangles together hide every point of bounds: bounds minus each
// rectangle in turn leaves nothing. The rectangles come topmost first, so the walk stops
// as soon as the window is hidden.
bool IsEntirelyCovered(const QRect &bounds, const QList<QRect> &above);
