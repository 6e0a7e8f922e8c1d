#pragma once

#include <QString>
#include <QStringList>

// True when the name's extension, compared exactly as written, is one the slider shows:
// ".jpg", ".bmp", ".gif", ".jpeg", ".png", ".ico", ".wmf" or ".emf". "PHOTO.JPG" is not.
bool IsSliderPicture(const QString &fileName);

// The paths of the pictures lying directly in the folder, in the order the file system
// lists them. Sub-folders are not entered, whatever their names.
QStringList ListSliderPictures(const QString &folder);
