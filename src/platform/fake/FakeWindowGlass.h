#pragma once

#include "platform/WindowGlass.h"

#include <QHash>

// A desktop whose compositing the test decides, recording the blur it was asked for.
class FakeWindowGlass final : public WindowGlass
{
public:
    bool compositing() override { return composites; }
    void setBlurBehind(WId window, const QRect &region) override { blurBehind[window] = region; }

    bool composites = false;
    QHash<WId, QRect> blurBehind;
};
