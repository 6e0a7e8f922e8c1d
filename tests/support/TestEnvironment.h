#pragma once

#include <QString>
#include <QStringList>

// Every test process runs with HOME and the XDG folders inside a private temporary
// folder, so nothing a test does reaches the real home folder.
namespace TestEnvironment {

// Redirects HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and XDG_RUNTIME_DIR.
void isolateHome();
// The private folder that stands in for the home folder.
QString homeFolder();

// Writes bytes to a file, creating missing parent folders; throws on failure.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// Every file and folder below folder, at any depth, relative to it and sorted; hidden ones
// included, links not followed.
QStringList entriesBelow(const QString &folder);

} // namespace TestEnvironment
