/*
 * Passes notices to a status sink and a tray sink, and queues them while no status sink is set.
 * tellStatus and the trouble methods write to the log, then go through show(), which picks the
 * sink. The set of open episodes keeps repeated reports of the same trouble silent until it ends.
 */
#include "NoticeBoard.h"

#include "common/Logging.h"

void NoticeBoard::attach(StatusSink status, TraySink tray)
{
    m_status = std::move(status);
    m_tray = std::move(tray);
    // Emptied before the loop: with a null status sink, show() would append to m_waiting while it
    // was being read.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[kind, text] : waiting)
        show(kind, text);
}

void NoticeBoard::detach()
{
    m_status = nullptr;
    m_tray = nullptr;
}

void NoticeBoard::tellStatus(const QString &text)
{
    // Debug only: a status text may name an item, and debug messages stay out of the log file.
    qCDebug(lcApp) << "status:" << text;
    show(Kind::Status, text);
}

void NoticeBoard::troubleBegins(const QString &episode, const QString &text)
{
    if (m_episodes.contains(episode))
        return;
    m_episodes.insert(episode);
    qCWarning(lcApp) << "trouble begins:" << episode;
    show(Kind::Background, text);
}

void NoticeBoard::troubleEnds(const QString &episode, const QString &text)
{
    if (!m_episodes.remove(episode))
        return;
    qCInfo(lcApp) << "trouble over:" << episode;
    if (!text.isEmpty())
        show(Kind::Background, text);
}

bool NoticeBoard::inTrouble(const QString &episode) const
{
    return m_episodes.contains(episode);
}

void NoticeBoard::show(Kind kind, const QString &text)
{
    if (!m_status) {
        m_waiting.append({kind, text});
        return;
    }
    // When the tray sink returns false, the text falls through to the status line.
    if (kind == Kind::Background && m_tray && m_tray(text))
        return;
    m_status(text);
}
