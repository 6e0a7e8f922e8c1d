#pragma once

#include <QByteArray>
#include <QString>

// The "HTML Format" block the program writes when it puts HTML back on the clipboard.
// The whole HTML is the fragment; no fragment comments are added:
//
//   Version:0.9\r\n
//   StartHTML:00000097\r\n        the header is always 97 bytes long
//   EndHTML:%08d\r\n              length of the whole block, final CR LF included
//   StartFragment:00000097\r\n
//   EndFragment:%08d\r\n          equal to EndHTML
//   <the HTML in UTF-8>\r\n
QByteArray BuildHtmlClipboardBlock(const QString &html);

// The HTML an "HTML Format" block carries (the bytes from StartHTML to EndHTML, or from
// StartFragment to EndFragment when the block gives no HTML offsets), without the line
// break and zero bytes that close the block: what a Linux program expects as text/html.
// A block whose offsets cannot be used gives everything after its header lines.
QByteArray HtmlOfClipboardBlock(const QByteArray &block);
