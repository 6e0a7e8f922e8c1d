#pragma once

#include "platform/TaskbarEntry.h"

#include <optional>

// Remembers what the program last asked of the taskbar button.
class FakeTaskbarEntry final : public TaskbarEntry
{
public:
    void setShown(WId, bool shown) override
    {
        this->shown = shown;
        ++calls;
    }

    std::optional<bool> shown; // nothing until the program first asks
    int calls = 0;
};
