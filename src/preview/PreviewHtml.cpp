/*
 * Cuts the page out of a kept HTML block by its byte offsets, adds a charset and writes the page
 * to a file. A damaged header costs only the cut, not the display.
 */
#include "PreviewHtml.h"

#include "capture/Recognition.h"
#include "common/Logging.h"
#include "common/TuckloError.h"

#include <QFile>

namespace {

int headerOffset(const QStringList &lines, const QString &key)
{
    try {
        return HtmlHeaderOffset(lines, key);
    } catch (const TuckloError &) {
        qCWarning(lcPreview) << "An HTML item's header is damaged; its block is shown as it is";
        return -1; // a damaged header: show the block as it is
    }
}

} // namespace

QString ItemHtmlPage(const QString &theContent)
{
    const QStringList lines = SplitLines(theContent);
    const QString content = JoinLinesCrLf(lines);
    const int start = headerOffset(lines, QStringLiteral("StartHTML"));
    const int end = headerOffset(lines, QStringLiteral("EndHTML"));

    QString page = content;
    // With StartHTML 100 and EndHTML 300, mid(99, 201) takes bytes 99 to 299. An EndHTML beyond
    // the block is lowered to its size.
    const QByteArray bytes = content.toUtf8();
    // Starting one byte before StartHTML takes the header's last line break along; the
    // trim below drops it again.
    if (start >= 1 && end >= start && start <= bytes.size())
        page = QString::fromUtf8(bytes.mid(start - 1, qMin<qsizetype>(end, bytes.size()) - start + 1));
    page = TrimBlanksAndControls(page);

    page.remove(QStringLiteral("\r\n<!--StartFragment-->"));
    page.remove(QStringLiteral("<!--EndFragment-->\r\n"));
    // Only a plain lower-case "<html>" is found; a page whose tag has attributes or capitals gets
    // no charset added.
    const qsizetype html = page.indexOf(QStringLiteral("<html>"));
    if (html >= 0)
        page.replace(
            html, 6,
            QStringLiteral(
                "<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" /></head>"));
    return page;
}

QString WriteItemPageFile(const QString &page, const QString &settingsFolder)
{
    const QByteArray bytes = page.toUtf8();
    for (const char *name : {"hItem.html", "hItem1.html"}) {
        QFile file(settingsFolder + QLatin1String(name));
        // A short write or a failed flush counts as failure too, so the path of a half-written
        // page is not returned.
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush())
            return file.fileName();
    }
    return {};
}
