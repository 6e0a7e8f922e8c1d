#pragma once

#include "ContainerCodec.h"

#include <QString>

#include <memory>
#include <optional>

// Reads a container on a thread of its own from the moment the program starts, so that the
// disk and the start of the window's toolkit work at the same time. The store takes what was
// read when it loads the same, unchanged file; otherwise it reads the file itself.
class ContainerPrefetch
{
public:
    explicit ContainerPrefetch(const QString &containerPath);
    ~ContainerPrefetch(); // waits for the reading to end
    ContainerPrefetch(const ContainerPrefetch &) = delete;
    ContainerPrefetch &operator=(const ContainerPrefetch &) = delete;

    // What was read from containerPath, once: nothing for another path, a file that was
    // replaced or changed since, or a failed read (the store reads again and deals with it).
    std::optional<ContainerCodec::Contents> take(const QString &containerPath, qint64 &storedBytes);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
