/*
 * Puts status texts and the texts of troubles into one list, while a set of open episodes keeps a
 * repeated start from being listed again until the episode has ended.
 */
#pragma once

#include "common/UserNotices.h"

#include <QSet>
#include <QStringList>

// Keeps what the program told the user, in order, for tests below the window.
class RecordingNotices : public UserNotices
{
public:
    void tellStatus(const QString &text) override { told.append(text); }
    void troubleBegins(const QString &episode, const QString &text) override
    {
        if (!m_episodes.contains(episode)) {
            m_episodes.insert(episode);
            told.append(text);
        }
    }
    void troubleEnds(const QString &episode, const QString &text) override
    {
        // remove() comes first so that an empty text still closes the episode.
        if (m_episodes.remove(episode) && !text.isEmpty())
            told.append(text);
    }
    bool inTrouble(const QString &episode) const override { return m_episodes.contains(episode); }

    QStringList told;

private:
    QSet<QString> m_episodes;
};
