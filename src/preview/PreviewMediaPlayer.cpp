/*
 * Wires a media player to a label, a slider and two buttons. Clicks and drags only give orders to
 * the player; its signals for state, duration, position and frames then redraw the widgets, so the
 * display follows the player and not the clicks. Loading and unloading also reset widgets
 * directly. The parts are owned through Qt parents, so none is deleted by hand.
 */
#include "PreviewMediaPlayer.h"

#include "common/Translate.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

PreviewMediaPlayer::PreviewMediaPlayer(QWidget *parent)
    : QWidget(parent), m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this)), m_picture(new QLabel(this)),
      m_name(new QLabel(this)), m_time(new QLabel(this)),
      m_play(new QPushButton(TranslateText(QStringLiteral("Play")), this)),
      m_stop(new QPushButton(TranslateText(QStringLiteral("Stop")), this)),
      m_position(new QSlider(Qt::Horizontal, this))
{
    setAccessibleName(QStringLiteral("Preview"));
    m_player->setAudioOutput(m_audio);
    // Frames arrive through a sink instead of a video widget, so one label can show both the video
    // and the note.
    auto *sink = new QVideoSink(this);
    m_player->setVideoSink(sink);
    m_picture->setAlignment(Qt::AlignCenter);
    // Without this the label would ask for the size of its pixmap, and each frame scaled to the
    // label could push the layout about.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_play->setAccessibleName(m_play->text());
    m_stop->setAccessibleName(m_stop->text());
    m_position->setAccessibleName(TranslateText(QStringLiteral("Position")));

    m_name->setAlignment(Qt::AlignCenter);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    // A long file name must not force the pane to be wider.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_time->setAccessibleName(TranslateText(QStringLiteral("Time")));

    // The position gets a line of its own, so that it stays usable in a narrow pane.
    auto *position = new QHBoxLayout;
    position->addWidget(m_position, 1);
    position->addWidget(m_time);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_play);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_name);
    layout->addLayout(position);
    layout->addLayout(buttons);

    connect(sink, &QVideoSink::videoFrameChanged, this, &PreviewMediaPlayer::showFrame);
    connect(m_play, &QPushButton::clicked, this, &PreviewMediaPlayer::togglePlaying);
    connect(m_stop, &QPushButton::clicked, m_player, &QMediaPlayer::stop);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &PreviewMediaPlayer::updateControls);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        // The slider counts tenths of a second: 90000 ms become a range of 0 to 900. That also
        // keeps long files well within int.
        m_position->setRange(0, int(ms / 100));
        updateTime();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        // While the user holds the handle, position reports must not pull it away.
        if (!m_position->isSliderDown())
            m_position->setValue(int(ms / 100));
        updateTime();
    });
    // sliderMoved comes only from the user's dragging. With valueChanged, the setValue above would
    // send the player back to a rounded position at each report.
    connect(m_position, &QSlider::sliderMoved, this,
            [this](int tenths) { m_player->setPosition(qint64(tenths) * 100); });
}

void PreviewMediaPlayer::load(const QString &path)
{
    m_player->stop();
    showSoundPicture(); // until the file shows frames of its own
    m_position->setValue(0);
    m_name->setText(QFileInfo(path).fileName());
    m_player->setSource(QUrl::fromLocalFile(path));
    // Called directly because a player that was already stopped reports no change of state.
    updateControls();
    updateTime();
}

void PreviewMediaPlayer::unload()
{
    m_player->stop();
    // Setting an empty source makes the player let go of the file; stopping alone would keep it as
    // the source.
    m_player->setSource(QUrl());
    m_picture->clear();
    m_name->clear();
}

QString PreviewMediaPlayer::loadedFile() const
{
    return m_player->source().toLocalFile();
}

void PreviewMediaPlayer::showFrame(const QVideoFrame &frame)
{
    const QImage image = frame.toImage();
    // A frame that gives no image leaves the last picture standing.
    if (image.isNull())
        return;
    m_picture->setPixmap(
        QPixmap::fromImage(image.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PreviewMediaPlayer::togglePlaying()
{
    // Paused and stopped are treated alike, since play() goes on from a paused position and starts
    // a stopped file.
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
    else
        m_player->play();
}

void PreviewMediaPlayer::updateControls()
{
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    m_play->setText(TranslateText(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
    m_play->setAccessibleName(m_play->text());
}

void PreviewMediaPlayer::updateTime()
{
    const auto text = [](qint64 ms) {
        const qint64 seconds = ms / 1000;
        // 125000 ms are 125 seconds and give "2:05". Hours are not split off: 3725 seconds give
        // "62:05".
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    };
    m_time->setText(text(m_player->position()) + QStringLiteral(" / ") + text(m_player->duration()));
}

void PreviewMediaPlayer::showSoundPicture()
{
    // The second icon is the fallback for themes that lack the first.
    const QIcon note =
        QIcon::fromTheme(QStringLiteral("audio-x-generic"), QIcon::fromTheme(QStringLiteral("media-playback-start")));
    m_picture->setPixmap(note.pixmap(96, 96));
}
