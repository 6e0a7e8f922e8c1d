#pragma once

#include <QString>

// A file the program cannot read is never overwritten: it is kept beside its place under
// path + ".damaged-<date-time>" (a number follows when that name is taken), for the user
// or a developer to examine.

// Moves the file aside; returns where it now lies. Throws TuckloError when it cannot, so
// that nothing overwrites it.
QString moveDamagedFileAside(const QString &path);
// Copies the file aside and leaves it in place; returns where the copy lies. Throws
// TuckloError when it cannot.
QString copyDamagedFileAside(const QString &path);
