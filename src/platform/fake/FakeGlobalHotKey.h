#pragma once

#include "platform/GlobalHotKey.h"

#include <optional>

// Holds whatever it is given, unless told that another program holds it; a test presses it
// with press().
class FakeGlobalHotKey final : public GlobalHotKey
{
public:
    bool grab(Qt::KeyboardModifiers modifiers, int key) override
    {
        release();
        if (heldElsewhere)
            return false;
        held = {modifiers, key};
        return true;
    }
    void release() override { held.reset(); }
    void press() { emit pressed(); }

    struct Combination
    {
        Qt::KeyboardModifiers modifiers;
        int key = 0;
    };
    std::optional<Combination> held;
    bool heldElsewhere = false;
};
