#pragma once

class QUrl;

// What happens to a link clicked in a shown page. The preview itself never fetches or
// runs what a link names: web pages and mail addresses go to the desktop's browser or
// mail program, everything else is refused with a message.
enum class PreviewLinkAction {
    OpenOutside, // http(s) page or mailto: handed to the desktop
    Refuse,      // a file, a download or any other scheme: "This is a link to a file, cannot preview"
};

// downloadsToBrowser: http(s) links to files go to the browser as well, which then
// decides about the download (the detached window); otherwise they are refused.
PreviewLinkAction ChoosePreviewLinkAction(const QUrl &url, bool downloadsToBrowser);

// True for an http(s) address whose last path segment names a file that is no web page
// (".zip", ".exe", ".pdf", ...). Pages, folders and addresses without an extension are not.
bool LooksLikeDownload(const QUrl &url);
