#pragma once

#include <QString>

// Plays the capture sound.
class CaptureSound
{
public:
    virtual ~CaptureSound() = default;
    // Plays the file to its end while the caller waits. A missing file plays nothing and is
    // no error; a file that cannot be played throws TuckloError.
    virtual void PlayCaptureSound(const QString &path) = 0;
};

// Plays through Qt Multimedia. Without any audio output device there is nothing to play
// to, which is not an error of the file.
class MediaCaptureSound final : public CaptureSound
{
public:
    void PlayCaptureSound(const QString &path) override;
};
