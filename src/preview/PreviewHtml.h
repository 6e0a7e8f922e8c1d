#pragma once

#include <QString>

// The page of an HTML item: the document between the StartHTML and EndHTML offsets of its
// kept "HTML Format" block, without the fragment markers, with a UTF-8 charset declared
// after the first "<html>". The offsets count bytes of the block, which is kept as text,
// so they are applied to its UTF-8 form; a block without usable offsets shows whole.
QString ItemHtmlPage(const QString &theContent);

// Writes the page as "hItem.html" in the settings folder, or as "hItem1.html" when the first
// cannot be written (a web view still holding it, say); returns the written file's path, or
// an empty string when neither could be written.
QString WriteItemPageFile(const QString &page, const QString &settingsFolder);
