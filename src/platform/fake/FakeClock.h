/*
 * A clock that stands still at a set moment until advanceSecs() or an assignment to current moves
 * it.
 */
#pragma once

#include "platform/Clock.h"

class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53))) : current(std::move(start)) {}

    QDateTime now() const override { return current; }
    void advanceSecs(qint64 seconds) { current = current.addSecs(seconds); }

    QDateTime current;
};
