#pragma once

#include <QByteArray>
#include <QString>

// The "HTML Format" clipboard block: a header of key:value lines whose offsets count
// bytes of the UTF-8 block, then the HTML with the copied part between
// <!--StartFragment--> and <!--EndFragment-->.
//
//   Version:0.9
//   StartHTML:0000000105        offset of "<html>"
//   EndHTML:0000000166          length of the whole block
//   StartFragment:0000000141    first byte of the fragment
//   EndFragment:0000000145      byte after the fragment
//   SourceURL:https://...       only when the source is known
//   <html>
//   <body>
//   <!--StartFragment-->
//   ...fragment...
//   <!--EndFragment-->
//   </body>
//   </html>
//
// Lines end with CR LF (the fragment's own line breaks too), except the last.

// Builds the block from what a Linux program offers as text/html: either a fragment or a
// whole document, whose body's inner HTML then becomes the fragment. A leading charset
// <meta> tag, which Linux browsers prepend to fragments, is dropped.
QByteArray buildHtmlFormatBlock(const QString &htmlFragmentOrDocument, const QString &sourceUrl);

// The fragment part of offered HTML (see buildHtmlFormatBlock).
QString htmlFragmentOf(const QString &htmlFragmentOrDocument);

// Text that browsers put on the X clipboard (text/html, text/x-moz-url-priv): UTF-16
// little- or big-endian with or without a byte-order mark, or UTF-8. Decoded up to the
// first NUL.
QString decodeBrowserText(const QByteArray &bytes);
