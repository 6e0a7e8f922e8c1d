#pragma once

#include "platform/DesktopLauncher.h"

#include <QList>
#include <QStringList>

// Records what would have been opened and answers at once; the extensions with an
// application and whether openings succeed are set by the test.
class FakeDesktopLauncher final : public DesktopLauncher
{
public:
    bool hasOpenCommand(const QString &extension) override
    {
        return extensionsWithApplication.contains(extension.toLower());
    }
    void open(const QUrl &url, Outcome outcome) override
    {
        opened.append(url);
        if (outcome)
            outcome(succeeds);
    }
    void openInTextEditor(const QString &path, Outcome outcome) override
    {
        editedFiles.append(path);
        if (outcome)
            outcome(succeeds);
    }

    QStringList extensionsWithApplication; // ".txt", in lower case
    QList<QUrl> opened;
    QStringList editedFiles;
    bool succeeds = true;
};
