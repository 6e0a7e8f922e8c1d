/*
 * Checks, locates and stores the sound file of the settings dialog. The text of the field has two
 * forms, told apart by a "/": a path to a file the user chose, or a bare name in the settings
 * folder. store turns the first form into the second by copying the file, and then clears out the
 * other sound files. The settings folder is joined to names as it is, so it must end with a
 * separator.
 */
#include "SoundFileChoice.h"

#include "common/AtomicFile.h"
#include "common/Logging.h"
#include "common/Translate.h"
#include "common/TuckloError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SoundFileChoice {

namespace {

bool hasFolderPart(const QString &text)
{
    // Qt writes paths with "/" on each platform, so this one character is enough for paths from
    // its file dialog.
    return text.contains(QLatin1Char('/'));
}

bool isSoundFileName(const QString &name)
{
    return name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

void copyInto(const QString &source, const QString &target)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        throw TuckloError(TranslateText(QStringLiteral("The sound file cannot be read: ")) + input.errorString());
    AtomicFileWriter output(target, FileAccess::AsUsual);
    bool written = output.open();
    while (written && !input.atEnd()) {
        // Copies in blocks of 1 MiB, so a large file is not held in memory as a whole.
        const QByteArray block = input.read(1 << 20);
        // An empty block alone is no failure; the error state decides. Throwing here leaves before
        // commit, so the target is not replaced by a partial copy.
        if (block.isEmpty() && input.error() != QFileDevice::NoError)
            throw TuckloError(TranslateText(QStringLiteral("The sound file cannot be read: ")) + input.errorString());
        written = output.write(block);
    }
    // commit is tried only if each write succeeded; either failure ends in the same message.
    if (!written || !output.commit())
        throw TuckloError(TranslateText(QStringLiteral("The sound file cannot be copied to the settings folder: "))
                          + output.errorString());
}

void removeOtherSoundFiles(const QString &settingsFolder, const QString &kept)
{
    const QDir folder(settingsFolder);
    // QDir matches these patterns without regard to case, so "PING.WAV" is found too; hidden files
    // are listed only because the flag asks for them.
    const QStringList names =
        folder.entryList({QStringLiteral("*.mp3"), QStringLiteral("*.wav")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (name == kept || !isSoundFileName(name))
            continue;
        // A file that cannot be deleted is merely logged: the new sound is in place by then and
        // the outcome still holds.
        if (!QFile::remove(folder.filePath(name)))
            qCWarning(lcSettings) << "An earlier sound file could not be deleted:" << folder.filePath(name);
    }
}

} // namespace

QString refusal(const QString &path)
{
    const QFileInfo file(path);
    // The type is checked before the disk is touched, so a wrong extension gets its own message
    // even if the file does not exist.
    if (!isSoundFileName(file.fileName()))
        return TranslateText(QStringLiteral("Please choose an .mp3 or .wav file"));
    if (!file.isFile() || !file.isReadable())
        return TranslateText(QStringLiteral("The sound file cannot be read: ")) + path;
    return QString();
}

QString playablePath(const QString &fieldText, const QString &settingsFolder)
{
    const QString text = fieldText.trimmed();
    return hasFolderPart(text) ? text : settingsFolder + text;
}

Outcome store(const QString &fieldText, const QString &settingsFolder)
{
    const QString text = fieldText.trimmed();
    if (text.isEmpty())
        return {Outcome::Kind::Cleared, QString()};
    // A bare name means nothing new was chosen, so nothing is copied or deleted; if its file has
    // gone, the sound is cleared.
    if (!hasFolderPart(text))
        return QFileInfo(settingsFolder + text).isFile() ? Outcome{Outcome::Kind::Unchanged, text}
                                                         : Outcome{Outcome::Kind::Cleared, QString()};
    const QFileInfo chosen(text);
    // The file may have vanished since it was chosen; that counts as no sound and does not throw.
    if (!chosen.isFile())
        return {Outcome::Kind::Cleared, QString()};

    const QString name = chosen.fileName();
    const QString target = settingsFolder + name;
    // Canonical paths see through links and "..", so a file picked from the settings folder itself
    // is not copied onto itself. exists comes first because a missing file has an empty canonical
    // path.
    const bool alreadyInPlace =
        QFileInfo(target).exists() && QFileInfo(target).canonicalFilePath() == chosen.canonicalFilePath();
    if (!alreadyInPlace)
        copyInto(chosen.absoluteFilePath(), target);
    // Also runs when no copy was needed: picking "ping.wav" inside the settings folder still
    // removes an older "bell.mp3" there.
    removeOtherSoundFiles(settingsFolder, name);
    return {Outcome::Kind::Stored, name};
}

} // namespace SoundFileChoice
