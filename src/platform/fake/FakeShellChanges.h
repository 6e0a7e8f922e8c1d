#pragma once

#include "common/TuckloError.h"
#include "platform/ShellChangeSource.h"

#include <optional>

// Remembers what it was asked to watch; a test reports changes with report(), which
// reach the listeners only while watching.
class FakeShellChanges final : public ShellChangeSource
{
public:
    void start(const ShellWatch &watch) override
    {
        stop();
        ++starts;
        if (refuse)
            throw TuckloError(QStringLiteral("The file-system change notifications cannot be set up."));
        watching = watch;
    }
    void stop() override { watching.reset(); }

    void report(quint32 event, const QString &path1, const QString &path2 = QString())
    {
        if (watching)
            emit changed(ShellChange{event, path1, path2});
    }

    std::optional<ShellWatch> watching;
    int starts = 0;
    bool refuse = false;
};
