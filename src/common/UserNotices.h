#pragma once

#include <QString>

// How the program tells the user that something went wrong. A step the user started and
// that failed is told on the status line. A failure in the background (the history that
// cannot be written, a stored copy that cannot be deleted) is an episode: told once when it
// begins and once when it is over, however often it happens in between; the window shows
// it as a tray message, or on the status line when there is no tray.
class UserNotices
{
public:
    virtual ~UserNotices() = default;

    virtual void tellStatus(const QString &text) = 0;
    // Repeated calls for an episode already told say nothing.
    virtual void troubleBegins(const QString &episode, const QString &text) = 0;
    // Says text (when not empty) only when the episode had begun.
    virtual void troubleEnds(const QString &episode, const QString &text) = 0;
    virtual bool inTrouble(const QString &episode) const = 0;
};
