#pragma once

#include <QString>
#include <QUrl>

// Opens files and addresses with the desktop's applications, the way a file manager
// would. Nothing waits for the started application.
class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;

    // True when the desktop names a default application for files of this extension
    // (".log", with its dot) through the extension's MIME type.
    virtual bool hasOpenCommand(const QString &extension) = 0;
    // Opens a local file, a web address or a mailto: address with its default
    // application. False when nothing could be started.
    virtual bool open(const QUrl &url) = 0;
    // Opens a local file in the desktop's text editor. False when none could be started.
    virtual bool openInTextEditor(const QString &path) = 0;
};
