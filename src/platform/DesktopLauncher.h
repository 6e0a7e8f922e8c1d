#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens files and addresses with the desktop's applications, the way a file manager
// would. Nothing waits for the started application, and nothing blocks the caller while
// the desktop's opener decides.
class DesktopLauncher
{
public:
    // Told once how an opening went: false when nothing could be started or the desktop's
    // opener reported a failure. It may be told at once or later, from the event loop.
    using Outcome = std::function<void(bool opened)>;

    virtual ~DesktopLauncher() = default;

    // True when the desktop names a default application for files of this extension
    // (".log", with its dot) through the extension's MIME type.
    virtual bool hasOpenCommand(const QString &extension) = 0;
    // Opens a local file, a web address or a mailto: address with its default application.
    virtual void open(const QUrl &url, Outcome outcome) = 0;
    // Opens a local file in the desktop's text editor.
    virtual void openInTextEditor(const QString &path, Outcome outcome) = 0;
};
