#pragma once

#include <QByteArray>
#include <QString>

// The release numbers the vendor's server speaks: the version without its points
// (2.4.0 -> 240).
namespace ReleaseVersion {

// This build's own number, from the project version.
int current();
// The number a version file holds: trimmed decimal text; anything else is -1.
int parse(const QByteArray &versionFile);
// The server's folder for this platform's program, e.g. "linux-x86_64/".
QString platformFolder();
// The file name of the program on the server.
QString programFileName();

} // namespace ReleaseVersion
