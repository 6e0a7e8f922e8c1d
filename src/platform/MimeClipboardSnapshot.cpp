/*
 * Reads one clipboard offer into a snapshot. The list of offered types is fetched once and handed,
 * together with the data, to one reader for each kind of content, which fills its own fields. A
 * password mark is checked before the readers run and ends the reading. Last, text that merely
 * names the offered files is dropped, which needs both the text and the file list to have been
 * read.
 */
#include "MimeClipboardSnapshot.h"

#include "CrLfLineBreaks.h"
#include "HtmlClipboardFormat.h"

#include <QImageReader>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>

namespace {

const QString plainText = QStringLiteral("text/plain");
const QString plainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");
const QString html = QStringLiteral("text/html");
const QString qtImage = QStringLiteral("application/x-qt-image"); // any image type Qt reads
const QStringList rtfTypes = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                              QStringLiteral("text/richtext")};
const QStringList sourceUrlTypes = {QStringLiteral("text/x-moz-url-priv"), QStringLiteral("chromium/x-source-url")};
const QStringList fileListTypes = {QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files")};
const QString passwordHint = QStringLiteral("x-kde-passwordManagerHint");

// The types offered, asked for once: each question to a foreign owner costs a round
// trip, and with an owner that does not answer, a time-out.
struct Offer
{
    // Held by reference, so an Offer must not outlive the MIME data it was made from.
    const QMimeData &mime;
    QStringList types;

    bool has(const QString &type) const { return types.contains(type); }
    // The order of the candidates decides, not the order in which the owner lists its types. The
    // result is empty when none is offered.
    QString firstOf(const QStringList &candidates) const
    {
        for (const QString &type : candidates) {
            if (has(type))
                return type;
        }
        return {};
    }
};

QString upToFirstNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

void readText(const Offer &offer, ClipboardSnapshot &snapshot)
{
    // Qt picks the best-defined encoding among the targets behind text/plain
    // (UTF8_STRING, text/plain;charset=utf-8, STRING) and decodes it.
    QString text;
    if (offer.has(plainText))
        text = offer.mime.text();
    else if (offer.has(plainTextUtf8))
        text = QString::fromUtf8(offer.mime.data(plainTextUtf8));
    else
        return;
    snapshot.hasText = true;
    snapshot.text = withCrLfLineBreaks(upToFirstNul(text));
}

void readHtml(const Offer &offer, ClipboardSnapshot &snapshot)
{
    if (!offer.has(html))
        return;
    snapshot.hasHtml = true;
    const QString offered = decodeBrowserText(offer.mime.data(html));
    // Blank HTML leaves hasHtml set and htmlFormat empty, so no block is built around nothing.
    if (offered.trimmed().isEmpty())
        return;
    QString sourceUrl;
    if (const QString type = offer.firstOf(sourceUrlTypes); !type.isEmpty())
        sourceUrl = decodeBrowserText(offer.mime.data(type));
    snapshot.htmlFormat = buildHtmlFormatBlock(offered, sourceUrl);
}

void readRtf(const Offer &offer, ClipboardSnapshot &snapshot)
{
    const QString type = offer.firstOf(rtfTypes);
    if (type.isEmpty())
        return;
    snapshot.hasRtf = true;
    snapshot.rtf = offer.mime.data(type);
}

// Qt's X11 clipboard offers every readable image type also as its own image type; a
// plain QMimeData (our own copy) may hold just the encoded bytes.
void readPicture(const Offer &offer, ClipboardSnapshot &snapshot)
{
    // A null image is no final answer here, as the encoded types below are tried next. If those
    // fail too, hasPicture stays true with a null picture.
    if (offer.has(qtImage)) {
        snapshot.hasPicture = true;
        snapshot.picture = qvariant_cast<QImage>(offer.mime.imageData());
        if (!snapshot.picture.isNull())
            return;
    }
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString &type : offer.types) {
        // An image type Qt has no reader for does not by itself count as a picture.
        if (!type.startsWith(QLatin1String("image/")) || !readable.contains(type.toLatin1()))
            continue;
        snapshot.hasPicture = true;
        snapshot.picture = QImage::fromData(offer.mime.data(type));
        if (!snapshot.picture.isNull())
            return;
    }
}

void readFileList(const Offer &offer, ClipboardSnapshot &snapshot)
{
    for (const QString &type : fileListTypes) {
        if (!offer.has(type))
            continue;
        snapshot.filePaths = localPathsOfUriList(decodeBrowserText(offer.mime.data(type)));
        // The second type is asked only when the first gives no local path. A list of nothing but
        // web addresses therefore ends with hasFileList false.
        if (!snapshot.filePaths.isEmpty())
            break;
    }
    snapshot.hasFileList = !snapshot.filePaths.isEmpty();
}

bool isMarkedSecret(const Offer &offer)
{
    // The type alone is not enough; with any other value the content is read as usual.
    return offer.has(passwordHint) && offer.mime.data(passwordHint).trimmed() == "secret";
}

QString withoutTrailingSlash(QString path)
{
    // The root path keeps its slash, while /home/ becomes /home.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString unquoted(const QString &word)
{
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (word.size() >= 2 && (word.front() == QLatin1Char('"') || word.front() == QLatin1Char('\''))
        && word.back() == word.front())
        return word.mid(1, word.size() - 2);
    return word;
}

// File managers offer the copied files' paths (or their URLs) as text too, one a line or
// all on one line; that text names the files and is no content of its own.
bool namesOnlyTheFiles(const QString &text, const QStringList &paths)
{
    QSet<QString> files;
    for (const QString &path : paths)
        files.insert(withoutTrailingSlash(path));
    const auto namesAFile = [&](const QString &word) {
        const QString candidate = unquoted(word.trimmed());
        // A URL without a local path gives an empty string, which is not in the set because the
        // paths there begin with a slash.
        if (candidate.startsWith(QLatin1String("file:")))
            return files.contains(withoutTrailingSlash(localPathsOfUriList(candidate).value(0)));
        return files.contains(withoutTrailingSlash(candidate));
    };
    // Whole lines are tried first, since a path with spaces would fall apart into words. Blank
    // text passes here, and so does text that names only some of the files.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    if (std::all_of(lines.cbegin(), lines.cend(),
                    [&](const QString &line) { return line.trimmed().isEmpty() || namesAFile(line); }))
        return true;
    // With the files /a/x and /a/y, the single line "/a/x /a/y" fails as one name but passes as
    // two words. The line "/a/x notes" fails both ways, so that text is kept.
    const QStringList words = text.simplified().split(QLatin1Char(' '));
    return std::all_of(words.cbegin(), words.cend(), namesAFile);
}

bool isThisHost(const QString &host)
{
    // A file URL may leave the host out or name this machine; a path on another host would mean a
    // different file here, or none.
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
        // The result is a file system path, so /tmp/a%20b has to become "/tmp/a b".
        const QString path = url.path(QUrl::FullyDecoded);
        if (path.startsWith(QLatin1Char('/')))
            paths.append(path);
    }
    return paths;
}

ClipboardSnapshot readClipboardSnapshot(const QMimeData &mime)
{
    const Offer offer{mime, mime.formats()};
    ClipboardSnapshot snapshot;
    snapshot.offeredTypes = offer.types;
    // This comes before the readers so that no other type's data is requested for a password; only
    // the type list is filled in.
    if (isMarkedSecret(offer)) {
        snapshot.markedSecret = true;
        return snapshot;
    }
    readText(offer, snapshot);
    readHtml(offer, snapshot);
    readRtf(offer, snapshot);
    readPicture(offer, snapshot);
    readFileList(offer, snapshot);
    // Only the text is withdrawn: HTML stays if it was offered, and offeredTypes still lists the
    // text type.
    if (snapshot.hasFileList && snapshot.hasText && namesOnlyTheFiles(snapshot.text, snapshot.filePaths)) {
        snapshot.hasText = false;
        snapshot.text.clear();
    }
    return snapshot;
}
