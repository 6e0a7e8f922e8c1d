#pragma once

#include "MimeApplications.h"
#include "platform/DesktopLauncher.h"

// Opens through the freedesktop.org tools: xdg-open when it is installed (its exit status,
// awaited without blocking, tells whether the opening worked), else the default
// application that the MIME applications lists name, started from its .desktop file. The
// text editor is the default application of text/plain; without one, the first
// well-known graphical editor found on PATH.
class XdgDesktopLauncher final : public DesktopLauncher
{
public:
    bool hasOpenCommand(const QString &extension) override;
    void open(const QUrl &url, Outcome outcome) override;
    void openInTextEditor(const QString &path, Outcome outcome) override;

    // Graphical editors tried, in this order, when text/plain has no default application.
    static const QStringList &wellKnownEditors();

private:
    bool startApplication(const QString &desktopFile, const QString &target);

    MimeApplications m_applications;
};
