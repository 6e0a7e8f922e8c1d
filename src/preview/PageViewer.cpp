#include "PageViewer.h"

#include "LongSteps.h"
#include "PreviewBrowser.h"
#include "PreviewTextFile.h"
#include "TextViewer.h"
#include "TextWrap.h"

#include "common/Translate.h"

#include <QLocale>
#include <QStackedWidget>
#include <QUrl>

namespace {
constexpr qint64 MaxPageBytes = 8 * 1024 * 1024;
} // namespace

PageViewer::PageViewer(ContextMenu contextMenu, QStackedWidget &stack, LongSteps &steps, TextViewer &text)
    : m_stack(stack), m_steps(steps), m_text(text), m_browser(new PreviewBrowser(&stack))
{
    m_browser->setObjectName(QStringLiteral("wbClipboardItem"));
    if (contextMenu == ContextMenu::Prevented)
        m_browser->setContextMenuPolicy(Qt::PreventContextMenu);
    m_stack.addWidget(m_browser);
}

QWidget *PageViewer::widget() const
{
    return m_browser;
}

void PageViewer::clear()
{
    m_browser->clearPage();
    m_html.clear();
    m_fromRichText = false;
}

void PageViewer::showFile(const QString &path)
{
    m_steps.read<QString>(
        LongSteps::LoadingFile, [path](const std::atomic_bool &) { return ReadPreviewTextFile(path, MaxPageBytes); },
        [this](const QString &page) { showPage(page); },
        [this](const QString &error) { m_text.showCannotPreview(error); });
}

void PageViewer::showPage(const QString &html, bool fromRichText)
{
    if (html.size() > FirstPartChars) {
        // Never inside a tag.
        qsizetype cut = FirstPartChars;
        const qsizetype tag = html.lastIndexOf(QLatin1Char('<'), cut - 1);
        if (tag > 0 && html.lastIndexOf(QLatin1Char('>'), cut - 1) < tag)
            cut = tag;
        showFirstPart(html.left(cut), cut, html.size(), fromRichText);
        return;
    }
    showWholePage(html, fromRichText);
}

void PageViewer::showFirstPart(const QString &html, qsizetype shownChars, qsizetype wholeChars, bool fromRichText)
{
    const QLocale locale;
    const QString note =
        TranslateText(QStringLiteral("Only the first %1 of %2 characters are shown; Open/Edit shows them all."))
            .arg(locale.toString(shownChars), locale.toString(wholeChars));
    showWholePage(html + QStringLiteral("<hr><p><i>") + note.toHtmlEscaped() + QStringLiteral("</i></p>"),
                  fromRichText);
}

void PageViewer::showWholePage(const QString &html, bool fromRichText)
{
    m_browser->clearPage();
    m_browser->setWordWrapMode(WrapModeFor(html));
    m_browser->setHtml(html);
    m_html = html;
    m_fromRichText = fromRichText;
    m_stack.setCurrentWidget(m_browser);
}

void PageViewer::showLink(const QString &address, const QUrl &url)
{
    showPage(QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                 .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), address.toHtmlEscaped()));
}

void PageViewer::copyFrom(const PageViewer &other)
{
    if (other.m_fromRichText)
        m_text.showText(other.text());
    else
        showPage(other.m_html);
}

QString PageViewer::text() const
{
    return m_browser->toPlainText();
}

void PageViewer::scrollToAnchor(const QString &name)
{
    m_browser->scrollToAnchor(name);
}
