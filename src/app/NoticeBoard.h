#pragma once

#include "common/UserNotices.h"

#include <QSet>
#include <QStringList>
#include <functional>

// The program's UserNotices. It belongs to the history session, so the capture can tell
// the user before any window exists; the main window attaches its status line and tray.
// What is told while nothing is attached waits and is shown on attaching. Every notice is
// also logged.
class NoticeBoard : public UserNotices
{
public:
    using StatusSink = std::function<void(const QString &text)>;
    // Shows a background notice; false when there is no tray to show it in.
    using TraySink = std::function<bool(const QString &text)>;

    void attach(StatusSink status, TraySink tray);
    void detach();

    void tellStatus(const QString &text) override;
    void troubleBegins(const QString &episode, const QString &text) override;
    void troubleEnds(const QString &episode, const QString &text) override;
    bool inTrouble(const QString &episode) const override;

private:
    enum class Kind { Status, Background };
    void show(Kind kind, const QString &text);

    StatusSink m_status;
    TraySink m_tray;
    QSet<QString> m_episodes;
    QList<std::pair<Kind, QString>> m_waiting;
};
