#pragma once

#include "common/TuckloError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class DataProtector;
class Prompter;
class SettingsStore;

// The settings file "QuillonSettings.stm": the INI lines, each followed by CR LF, encoded
// as UTF-16 little-endian behind the mark FF FE, passed through the byte-stream scrambler.

inline constexpr QLatin1String SettingsFileName{"QuillonSettings.stm"};

// The stored bytes of a list of lines, and the lines of stored bytes. Reading honours a
// leading byte-order mark (FF FE, FE FF, EF BB BF); bytes without one are taken as
// Windows-1252 text, the code page the file's older writers used. Lines end at CR LF,
// at a lone LF and at a lone CR; a break at the very end opens no further line.
QByteArray storedSettingsBytes(const QStringList &lines);
QStringList settingsLinesFromStoredBytes(const QByteArray &stored);

// The settings file holds no settings text: not text at all, or a line of absurd length.
class DamagedSettingsFile : public TuckloError
{
public:
    using TuckloError::TuckloError;
};

// When a file exists at path, replaces lines with its lines; otherwise leaves them as
// they are. Throws DamagedSettingsFile when the file is no settings text, TuckloError when
// it exists but cannot be read.
void LoadSettingsFile(const QString &path, QStringList &lines);
// Creates or replaces the file through a temporary file renamed over it. Throws TuckloError.
void WriteSettingsFile(const QStringList &lines, const QString &path);

// What loading the settings came across besides the settings.
struct SettingsLoad
{
    // Where a file that was no settings text now lies ("...damaged-<date-time>"); empty when
    // the file was fine. The store then holds the defaults.
    QString movedAsidePath;
    // A secret could not be unprotected: it reads as empty and is saved back as it was stored.
    bool secretsKeptSealed = false;
};

// Fills the store from the settings file at path (a missing file empties it) and removes
// the protection of the secret values. A file that is no settings text is moved aside and
// the store emptied. Throws TuckloError when the file cannot be read or moved aside.
SettingsLoad loadSettingsInto(SettingsStore &store, const QString &path, DataProtector &protection);

// Writes the whole store, its secrets protected, to settingsFolder + "QuillonSettings.stm"
// (settingsFolder ends with "/"). Catches every failure: the user is told through the
// prompter, the store stays as it was, and false is returned.
bool SaveSettings(const QString &settingsFolder, const SettingsStore &store, DataProtector &protection,
                  Prompter &prompter);
