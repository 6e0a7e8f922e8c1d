/*
 * Plays one sound file through Qt Multimedia and turns the player's signals into a blocking call:
 * a local event loop runs until the media ends, fails or times out, and a recorded failure is
 * thrown after playback has stopped.
 */
#include "CaptureSound.h"

#include "common/TuckloError.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

void MediaCaptureSound::PlayCaptureSound(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    if (QMediaDevices::audioOutputs().isEmpty())
        return;

    QMediaPlayer player;
    QAudioOutput output;
    player.setAudioOutput(&output);

    QEventLoop loop;
    // Filled in by the two handlers below and thrown after the loop, since an exception must not
    // pass through Qt's signal delivery. A time-out leaves it empty, so a sound cut short is no
    // error.
    QString failure;
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            loop.quit();
        else if (status == QMediaPlayer::InvalidMedia) {
            failure = player.errorString();
            loop.quit();
        }
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, [&](QMediaPlayer::Error, const QString &message) {
        failure = message;
        loop.quit();
    });
    // A sound never holds the capture for more than a minute.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);

    player.setSource(QUrl::fromLocalFile(path));
    player.play();
    // User input stays queued while the loop runs.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    player.stop();
    if (!failure.isEmpty())
        throw TuckloError(QStringLiteral("Cannot play %1: %2").arg(path, failure));
}
