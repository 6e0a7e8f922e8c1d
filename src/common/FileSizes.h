#pragma once

#include <QString>

class QFileInfo;

// Size of a file in kilobytes (1024 bytes), rounded to the nearest integer with halves
// going to the even neighbour; -1 when the path is not a readable file.
qint64 FileSizeKB(const QString &path);
// The same for a file already looked at.
qint64 FileSizeKB(const QFileInfo &info);
// Sum of FileSizeKB over all files below the folder; when bound > 0 the counting stops as
// soon as the sum exceeds the bound and that partial sum is returned.
qint64 FolderSizeKB(const QString &folder, qint64 bound);
