#include "MimeClipboardSnapshot.h"

#include "CrLfLineBreaks.h"
#include "HtmlClipboardFormat.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

namespace {

const QString plainText = QStringLiteral("text/plain");
const QString plainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");
const QString html = QStringLiteral("text/html");
const QStringList rtfTypes = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                              QStringLiteral("text/richtext")};
const QStringList sourceUrlTypes = {QStringLiteral("text/x-moz-url-priv"), QStringLiteral("chromium/x-source-url")};
const QStringList fileListTypes = {QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files")};

QString firstOffered(const QMimeData &mime, const QStringList &types)
{
    for (const QString &type : types) {
        if (mime.hasFormat(type))
            return type;
    }
    return {};
}

QString upToFirstNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

void readText(const QMimeData &mime, ClipboardSnapshot &snapshot)
{
    // Qt picks the best-defined encoding among the targets behind text/plain
    // (UTF8_STRING, text/plain;charset=utf-8, STRING) and decodes it.
    QString text;
    if (mime.hasText())
        text = mime.text();
    else if (mime.hasFormat(plainTextUtf8))
        text = QString::fromUtf8(mime.data(plainTextUtf8));
    else
        return;
    snapshot.hasText = true;
    snapshot.text = withCrLfLineBreaks(upToFirstNul(text));
}

void readHtml(const QMimeData &mime, ClipboardSnapshot &snapshot)
{
    if (!mime.hasFormat(html))
        return;
    snapshot.hasHtml = true;
    const QString offered = decodeBrowserText(mime.data(html));
    if (offered.trimmed().isEmpty())
        return;
    QString sourceUrl;
    if (const QString type = firstOffered(mime, sourceUrlTypes); !type.isEmpty())
        sourceUrl = decodeBrowserText(mime.data(type));
    snapshot.htmlFormat = buildHtmlFormatBlock(offered, sourceUrl);
}

void readRtf(const QMimeData &mime, ClipboardSnapshot &snapshot)
{
    const QString type = firstOffered(mime, rtfTypes);
    if (type.isEmpty())
        return;
    snapshot.hasRtf = true;
    snapshot.rtf = mime.data(type);
}

void readPicture(const QMimeData &mime, ClipboardSnapshot &snapshot)
{
    if (!mime.hasImage())
        return;
    snapshot.hasPicture = true;
    snapshot.picture = qvariant_cast<QImage>(mime.imageData());
}

void readFileList(const QMimeData &mime, ClipboardSnapshot &snapshot)
{
    for (const QString &type : fileListTypes) {
        if (!mime.hasFormat(type))
            continue;
        snapshot.filePaths = localPathsOfUriList(decodeBrowserText(mime.data(type)));
        if (!snapshot.filePaths.isEmpty())
            break;
    }
    snapshot.hasFileList = !snapshot.filePaths.isEmpty();
}

bool isThisHost(const QString &host)
{
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList localPathsOfUriList(const QString &uriList)
{
    QStringList paths;
    const QStringList lines = uriList.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Comments of text/uri-list and the "copy"/"cut" line of gnome-copied-files are
        // not file:// URLs and fall out here.
        const QUrl url(line.trimmed(), QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("file") || !isThisHost(url.host()))
            continue;
        const QString path = url.path(QUrl::FullyDecoded);
        if (path.startsWith(QLatin1Char('/')))
            paths.append(path);
    }
    return paths;
}

ClipboardSnapshot readClipboardSnapshot(const QMimeData &mime)
{
    ClipboardSnapshot snapshot;
    snapshot.offeredTypes = mime.formats();
    readText(mime, snapshot);
    readHtml(mime, snapshot);
    readRtf(mime, snapshot);
    readPicture(mime, snapshot);
    readFileList(mime, snapshot);
    return snapshot;
}
