#pragma once

#include "platform/WindowStacking.h"

// A stacking order that a test sets; unknown until then.
class FakeWindowStacking final : public WindowStacking
{
public:
    std::optional<Stack> windowsAbove(WId) override
    {
        ++queries;
        return stack;
    }

    std::optional<Stack> stack;
    int queries = 0;
};
