#pragma once

#include "platform/DesktopLauncher.h"

#include <QList>
#include <QStringList>

// Records what would have been opened; the extensions with an application are set by the test.
class FakeDesktopLauncher final : public DesktopLauncher
{
public:
    bool hasOpenCommand(const QString &extension) override
    {
        return extensionsWithApplication.contains(extension.toLower());
    }
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return succeeds;
    }
    bool openInTextEditor(const QString &path) override
    {
        editedFiles.append(path);
        return succeeds;
    }

    QStringList extensionsWithApplication; // ".txt", in lower case
    QList<QUrl> opened;
    QStringList editedFiles;
    bool succeeds = true;
};
