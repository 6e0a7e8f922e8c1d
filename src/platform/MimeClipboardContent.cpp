/*
 * Turns the program's own clipboard content into MIME data, adding formats only for the parts that
 * are set. HTML is taken out of its header block, while picture and rich-text bytes pass through
 * unchanged.
 */
#include "MimeClipboardContent.h"

#include "HtmlClipboardBlock.h"

#include <QUrl>

namespace {

QString withLfLineBreaks(QString text)
{
    // CR LF goes first; the other way round each pair would become two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QByteArray fileUrl(const QString &path)
{
    // Encoding turns a space into %20 and a line feed into %0A, so one path stays on one line.
    return QUrl::fromLocalFile(path).toEncoded();
}

} // namespace

QByteArray uriListOf(const QStringList &paths)
{
    QByteArray list;
    for (const QString &path : paths)
        list += fileUrl(path) + "\r\n";
    return list;
}

QByteArray gnomeCopiedFilesOf(const QStringList &paths)
{
    QByteArray list = "copy";
    for (const QString &path : paths)
        list += '\n' + fileUrl(path);
    return list;
}

std::unique_ptr<QMimeData> mimeDataForClipboard(const ClipboardContent &content)
{
    auto mime = std::make_unique<QMimeData>();
    // Text that is set but empty is passed on too; for the other parts empty means absent.
    if (content.text)
        mime->setText(withLfLineBreaks(*content.text));
    if (!content.htmlFormat.isEmpty())
        mime->setHtml(QString::fromUtf8(HtmlOfClipboardBlock(content.htmlFormat)));
    if (!content.rtf.isEmpty()) {
        mime->setData(QStringLiteral("text/rtf"), content.rtf);
        mime->setData(QStringLiteral("application/rtf"), content.rtf);
    }
    if (!content.picturePng.isEmpty())
        mime->setData(QStringLiteral("image/png"), content.picturePng);
    if (!content.filePaths.isEmpty()) {
        mime->setData(QStringLiteral("text/uri-list"), uriListOf(content.filePaths));
        mime->setData(QStringLiteral("x-special/gnome-copied-files"), gnomeCopiedFilesOf(content.filePaths));
    }
    return mime;
}
