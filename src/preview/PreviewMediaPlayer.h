#pragma once

#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QPushButton;
class QSlider;
class QVideoFrame;

// Plays a sound or video file in the pane, never on its own: the user starts it. Video
// frames are drawn scaled to fit above the file's name and the controls; a sound shows
// a note instead.
class PreviewMediaPlayer : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewMediaPlayer(QWidget *parent = nullptr);

    // Loads the file, stopped at its start.
    void load(const QString &path);
    // Stops and lets go of the file.
    void unload();
    QString loadedFile() const;

private:
    void showFrame(const QVideoFrame &frame);
    void togglePlaying();
    void updateControls();
    void updateTime();
    void showSoundPicture();

    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    QLabel *m_picture;
    QLabel *m_name;
    QLabel *m_time;
    QPushButton *m_play;
    QPushButton *m_stop;
    QSlider *m_position;
};
