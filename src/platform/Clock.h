#pragma once

#include <QDateTime>

// The current local time, injected so that date-dependent behaviour can be tested.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// The system clock, for parts that run on it until they are given another.
inline const Clock &systemClock()
{
    static const SystemClock clock;
    return clock;
}
