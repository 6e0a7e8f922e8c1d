#pragma once

#include "PreviewViewer.h"

class LongSteps;
class PreviewBrowser;
class QStackedWidget;
class QUrl;
class TextViewer;

// The simple page view (wbClipboardItem without a web engine): HTML items and pages,
// link items, web files, and rich text turned into a page. It loads nothing a page names.
class PageViewer : public FileViewer
{
public:
    enum class ContextMenu { Prevented, Shown };

    PageViewer(ContextMenu contextMenu, QStackedWidget &stack, LongSteps &steps, TextViewer &text);

    QWidget *widget() const override;
    void clear() override;
    // A web file (.htm, .html): its first megabytes as a page.
    void showFile(const QString &path) override;

    // The characters of a page laid out at most: a longer one shows its first part, with a
    // note saying how much of it that is.
    static constexpr qsizetype FirstPartChars = 128 * 1024;

    // fromRichText: the page is rich text, which a copy of the preview takes as plain text.
    void showPage(const QString &html, bool fromRichText = false);
    // The first shownChars of something of wholeChars characters, made into the page html.
    void showFirstPart(const QString &html, qsizetype shownChars, qsizetype wholeChars, bool fromRichText);
    // A page with one link: a web site or a mail address.
    void showLink(const QString &address, const QUrl &url);
    // Shows what the other page view shows; rich text goes to the text view as plain text.
    void copyFrom(const PageViewer &other);
    QString text() const;
    void scrollToAnchor(const QString &name);
    PreviewBrowser *browser() const { return m_browser; }

private:
    void showWholePage(const QString &html, bool fromRichText);

    QStackedWidget &m_stack;
    LongSteps &m_steps;
    TextViewer &m_text; // for messages, and rich text copied as plain text
    PreviewBrowser *m_browser;
    QString m_html; // what the view was given
    bool m_fromRichText = false;
};
