#include "MediaViewer.h"

#include "PreviewMediaPlayer.h"

#include <QStackedWidget>

MediaViewer::MediaViewer(QStackedWidget &stack) : m_stack(stack) {}

QWidget *MediaViewer::widget() const
{
    return m_player;
}

void MediaViewer::clear()
{
    if (m_player && !m_player->loadedFile().isEmpty())
        m_player->unload(); // the player's back end is slow to tell even when it holds nothing
}

void MediaViewer::showFile(const QString &path)
{
    if (!m_player) {
        m_player = new PreviewMediaPlayer(&m_stack);
        m_stack.addWidget(m_player);
    }
    m_player->load(path);
    m_stack.setCurrentWidget(m_player);
}

QString MediaViewer::file() const
{
    return m_player ? m_player->loadedFile() : QString();
}
