#pragma once

#include "platform/DesktopNotifier.h"

#include <QString>

// Notices through the desktop's notification service (org.freedesktop.Notifications on
// the session bus). The call is asynchronous; when no service answers (none runs, no
// session bus) the notice is dropped and the failure logged at debug level.
class FreedesktopNotifier final : public DesktopNotifier
{
public:
    // The session bus, or the bus at this address (a test's private bus).
    explicit FreedesktopNotifier(const QString &busAddress = {});
    ~FreedesktopNotifier() override;

    void notify(const QString &summary, const QString &body) override;

private:
    QString m_connectionName;
};
