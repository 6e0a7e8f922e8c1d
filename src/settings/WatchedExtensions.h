#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The file extensions offered for watched-folder capture.
namespace WatchedExtensions {

// The list offered, all ticked, until the user keeps a list of their own.
const QStringList &builtInList();

// A typed extension in its stored form: trimmed, lower case, with a leading ".". Nothing
// when the text names no extension: empty, only a ".", or holding a "/", a "\\" or a
// control character.
std::optional<QString> normalised(const QString &typed);

} // namespace WatchedExtensions
