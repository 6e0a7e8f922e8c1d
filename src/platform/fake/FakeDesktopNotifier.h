#pragma once

#include "platform/DesktopNotifier.h"

#include <QList>

// Keeps the notices a test's program sent, in order.
class FakeDesktopNotifier final : public DesktopNotifier
{
public:
    struct Notice
    {
        QString summary;
        QString body;
        friend bool operator==(const Notice &, const Notice &) = default;
    };

    void notify(const QString &summary, const QString &body) override { notices.append({summary, body}); }

    QList<Notice> notices;
};
