#pragma once

#include "PreviewViewer.h"

class PreviewMediaPlayer;
class QStackedWidget;

// Sound and video files, loaded into the player and left for the user to start. The
// player, and the media framework behind it, is made at the first file shown.
class MediaViewer : public FileViewer
{
public:
    explicit MediaViewer(QStackedWidget &stack);

    // Null until the first file is shown.
    QWidget *widget() const override;
    // Lets go of the file, so it can be deleted or replaced.
    void clear() override;
    void showFile(const QString &path) override;

    // The file loaded in the player; empty when none.
    QString file() const;

private:
    QStackedWidget &m_stack;
    PreviewMediaPlayer *m_player = nullptr;
};
