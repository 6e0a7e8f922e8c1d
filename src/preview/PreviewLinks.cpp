/*
 * Decides from the address alone, without any request, whether a clicked link may leave the
 * program. Whatever no check lets through is refused.
 */
#include "PreviewLinks.h"

#include <QStringList>
#include <QUrl>

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Extensions served as pages by web servers.
bool isPageExtension(const QString &extension)
{
    static const QStringList pages = {QStringLiteral("htm"),   QStringLiteral("html"), QStringLiteral("xhtml"),
                                      QStringLiteral("shtml"), QStringLiteral("php"),  QStringLiteral("asp"),
                                      QStringLiteral("aspx"),  QStringLiteral("jsp"),  QStringLiteral("cgi"),
                                      QStringLiteral("cfm"),   QStringLiteral("pl")};
    return pages.contains(extension);
}

} // namespace

bool LooksLikeDownload(const QUrl &url)
{
    if (!isWebScheme(url.scheme().toLower()))
        return false;
    const QString path = url.path();
    const QString lastSegment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // "setup.zip" has its dot at 5 and the extension "zip". A leading dot, as in ".profile", or a
    // trailing one, as in "name.", counts as no extension.
    const qsizetype dot = lastSegment.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == lastSegment.size() - 1)
        return false;
    // Unknown extensions count as files, so a last segment "v1.2" with the extension "2" looks
    // like a download.
    return !isPageExtension(lastSegment.mid(dot + 1).toLower());
}

PreviewLinkAction ChoosePreviewLinkAction(const QUrl &url, bool downloadsToBrowser)
{
    if (!url.isValid())
        return PreviewLinkAction::Refuse;
    const QString scheme = url.scheme().toLower();
    // QUrl keeps the mail address in the path, so "mailto:?subject=x" names no recipient and is
    // refused.
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? PreviewLinkAction::Refuse : PreviewLinkAction::OpenOutside;
    if (!isWebScheme(scheme) || url.host().isEmpty())
        return PreviewLinkAction::Refuse;
    if (!downloadsToBrowser && LooksLikeDownload(url))
        return PreviewLinkAction::Refuse;
    return PreviewLinkAction::OpenOutside;
}
