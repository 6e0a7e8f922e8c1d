#pragma once

#include <QString>

struct DataFolders;

// The file to upload for a picture item: its plain stored copy in the data folder, or the
// copy unpacked from its archive in the temporary folder, where the preview has normally
// put it already; a missing one is unpacked there now. Empty when the item has no stored
// copy or it cannot be unpacked (logged).
QString SharedPictureFile(const DataFolders &folders, bool zipFolder, const QString &caption);
