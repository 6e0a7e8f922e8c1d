#pragma once

#include <QString>

// The room the history takes in the data folder (dataFolder ends with "/"), in kilobytes
// rounded per file as FileSizeKB does: its stored copies and their versions, the container
// with its journal, and the small settings files beside them. Left out is what deleting
// items can never free: files moved aside as damaged (a name holding ".damaged-"),
// unfinished temporary files (names ending ".partial") and the working copies in the
// settings folder's "Temp/" and "unziptoclip/". Symbolic links are neither counted nor
// followed. When bound > 0 the counting stops once the sum exceeds it.
qint64 HistorySizeKB(const QString &dataFolder, qint64 bound);
