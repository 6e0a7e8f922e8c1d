#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Recognising what a copied text is, and reading HTML and rich-text blocks.

bool IsLink(QStringView text);
bool IsEmailAddress(QStringView text);

// Plain text of an HTML fragment.
QString HtmlToPlainText(const QString &html);
// Caption of an "HTML Format" block given as its lines; empty when there is none.
QString HtmlCaption(const QStringList &blockLines);
// The block's source address; empty when the block names none (callers fall back to the
// foreground window's caption).
QString HtmlSourceUrl(const QStringList &blockLines);
// Value of a header key (StartHTML, EndHTML) of a stored block; -1 when absent.
int HtmlHeaderOffset(const QStringList &blockLines, const QString &key);

// The kept form of an "HTML Format" block as offered: decoded from UTF-8 up to the first
// zero byte, CR LF lines, trimmed, cut right after the first "</html>". Empty when the
// block is empty.
QString ReadHtmlBlock(const QByteArray &block);
// Rich-text data as kept: decoded from UTF-8 up to the first zero byte, CR LF after
// every line, not trimmed.
QString ReadRichTextBlock(const QByteArray &block);
// The first non-empty display line of rich text; empty when it has none.
QString RichTextCaption(const QString &rtf);

// Splits text into lines at CR LF, CR or LF.
QStringList SplitLines(const QString &text);
// Lines joined with CR LF after every line, the last one included.
QString JoinLinesCrLf(const QStringList &lines);
// The text with CR LF after every line, as JoinLinesCrLf(SplitLines(text)) gives it, in
// one pass over a text of any length.
QString WithCrLfAfterEveryLine(const QString &text);
// The length WithCrLfAfterEveryLine(text) has, counted without making it.
qsizetype CrLfJoinedLength(const QString &text);
// The text up to its first CR or LF.
QString FirstLine(const QString &text);
// Trimmed of blanks and control characters at both ends.
QString TrimBlanksAndControls(const QString &text);
