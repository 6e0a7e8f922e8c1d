#pragma once

#include <QString>

// The capture sound as the dialog handles it. The setting holds a file name only; the file
// lies in the settings folder, and a sound chosen elsewhere is copied there on OK.
namespace SoundFileChoice {

// Whether a file the user picked can serve as the sound: a readable .mp3 or .wav file.
// Otherwise the reason, for the user.
QString refusal(const QString &path);

// The path the play button plays: the field's path, or a bare name in the settings folder.
QString playablePath(const QString &fieldText, const QString &settingsFolder);

struct Outcome
{
    enum class Kind {
        Stored,   // the file was copied into the settings folder: SoundFile = name
        Cleared,  // no usable sound: SoundFile = "" and PlaySound off
        Unchanged // a bare name of a file that is already in place
    };
    Kind kind = Kind::Unchanged;
    QString name;
};

// OK's step for the sound field. A chosen file is copied in under its own name (replacing
// a file of that name, never leaving half a file) and only then are the other .mp3 and .wav
// files directly in the settings folder deleted; sub-folders are not touched. Throws
// TuckloError when the copy fails; the old sound files are then kept.
Outcome store(const QString &fieldText, const QString &settingsFolder);

} // namespace SoundFileChoice
