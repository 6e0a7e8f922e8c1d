#pragma once

#include <QString>

// Passing notices in the desktop's own notification area (a bubble, a banner). Where
// the desktop shows none, a notice is dropped without a word to the user: the program
// tells the same things in its own windows.
class DesktopNotifier
{
public:
    virtual ~DesktopNotifier() = default;

    // A notice with a one-line summary and a body. The summary is shown as it is; some
    // desktops read markup in the body, so text from items belongs in the summary.
    // Never blocks.
    virtual void notify(const QString &summary, const QString &body) = 0;
};
