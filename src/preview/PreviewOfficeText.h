#pragma once

#include <QString>

// The text of an Office Open XML document (.docx, .xlsx, .pptx), read out of its archive:
// paragraphs of a document, rows of each sheet (cells separated by tabs), paragraphs of
// each slide. Parts and the text are bounded, so a small archive that unpacks to
// gigabytes costs no more than the bounds. Throws TuckloError when the file is not such a
// document or is damaged.
QString OfficeDocumentText(const QString &path);
