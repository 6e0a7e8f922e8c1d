#pragma once

#include <QString>

// File kinds that decide how the preview shows a file. Extensions are compared in lower
// case; "name.JPG" is a picture.

bool IsPictureFile(const QString &path);
bool IsMediaFile(const QString &path);
// Every Office document, old binary formats included.
bool IsOfficeDocument(const QString &path);
// The Office Open XML documents whose text the preview can read: .docx, .xlsx, .pptx.
bool IsOpenXmlDocument(const QString &path);
// ".xml", ".htm", ".html".
bool IsWebFile(const QString &path);

// True when the file exists and none of its first 1000 bytes (all of them when it is
// shorter) is below 9. An empty file counts as text.
bool LooksLikeTextFile(const QString &path);
