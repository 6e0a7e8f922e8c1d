#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// An application's .desktop file: what is needed to start it with files or addresses.
struct DesktopEntry
{
    QString path; // the .desktop file
    QString name;
    QString icon;
    QString exec; // the Exec value, string escapes already resolved
    QString tryExec;
    QStringList mimeTypes;
    bool terminal = false;
    bool hidden = false;

    // Reads the [Desktop Entry] group of a .desktop file; nothing when the file cannot be
    // read, is not an application or has no Exec.
    static std::optional<DesktopEntry> read(const QString &path);

    // The program and its arguments for opening the targets (local paths or URLs), from
    // Exec: quoted arguments unquoted, %f/%F given local paths, %u/%U URLs, %i, %c and %k
    // expanded, deprecated codes dropped. When Exec names no file or URL code, the
    // targets are appended. Nothing when Exec cannot be read (an unclosed quote).
    std::optional<QStringList> commandLine(const QStringList &targets) const;
};
