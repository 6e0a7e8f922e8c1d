/*
 * Builds two outputs side by side from styled text: plain text in m_plain and HTML in m_body. Text
 * first gathers in m_paragraph, escaped and wrapped in spans, until endParagraph or finish closes
 * it into a p element and moves it to m_body. m_runStyle remembers the style of the current run,
 * so neighbouring pieces with equal styles share a span. finish has to come before html, which
 * reads m_body and leaves out a paragraph that is still open.
 */
#include "RtfFormattedText.h"

#include <QColor>

namespace {

void appendEscaped(QString &html, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            html += QLatin1StringView("&amp;");
            break;
        case u'<':
            html += QLatin1StringView("&lt;");
            break;
        case u'>':
            html += QLatin1StringView("&gt;");
            break;
        case u'"':
            html += QLatin1StringView("&quot;");
            break;
        default:
            html += c;
        }
    }
}

// Joins the rules with semicolons, without a trailing one; a style that differs in nothing from
// the default gives an empty string, which appendText takes as needing no span.
QString cssOf(const RtfTextStyle &style)
{
    QString css;
    const auto add = [&css](const QString &rule) {
        if (!css.isEmpty())
            css += u';';
        css += rule;
    };
    if (style.bold)
        add(QStringLiteral("font-weight:bold"));
    if (style.italic)
        add(QStringLiteral("font-style:italic"));
    // Both lines must go into one text-decoration rule, because a second rule would replace the
    // first.
    if (style.underline && style.strike)
        add(QStringLiteral("text-decoration:underline line-through"));
    else if (style.underline)
        add(QStringLiteral("text-decoration:underline"));
    else if (style.strike)
        add(QStringLiteral("text-decoration:line-through"));
    // Dividing by 2.0 keeps odd sizes: 25 half-points give 12.5pt.
    if (style.halfPoints > 0)
        add(QStringLiteral("font-size:%1pt").arg(style.halfPoints / 2.0));
    if (style.colour)
        add(QStringLiteral("color:") + QColor(*style.colour).name());
    if (!style.fontFamily.isEmpty())
        add(QStringLiteral("font-family:'%1'").arg(style.fontFamily));
    return css;
}

QLatin1StringView alignmentCss(RtfAlignment alignment)
{
    switch (alignment) {
    case RtfAlignment::Center:
        return QLatin1StringView(";text-align:center");
    case RtfAlignment::Right:
        return QLatin1StringView(";text-align:right");
    case RtfAlignment::Justify:
        return QLatin1StringView(";text-align:justify");
    case RtfAlignment::Left:
        break;
    }
    return QLatin1StringView();
}

} // namespace

void RtfFormattedText::appendText(QStringView text, const RtfTextStyle &style)
{
    if (text.isEmpty())
        return;
    m_plain += text;
    m_paragraphOpen = true;
    // m_runStyle is empty after closeSpan, so the first text after a line break or paragraph end
    // gets here even when its style is the same as before.
    if (m_runStyle != style) {
        closeSpan();
        const QString css = cssOf(style);
        if (!css.isEmpty()) {
            m_paragraph += QLatin1StringView("<span style=\"");
            appendEscaped(m_paragraph, css);
            m_paragraph += QLatin1StringView("\">");
            m_spanOpen = true;
        }
        m_runStyle = style;
    }
    appendEscaped(m_paragraph, text);
}

void RtfFormattedText::appendLineBreak()
{
    m_plain += u'\n';
    closeSpan();
    m_paragraph += QLatin1StringView("<br>");
    m_paragraphOpen = true;
}

void RtfFormattedText::endParagraph(RtfAlignment alignment)
{
    m_plain += u'\n';
    closeParagraph(alignment);
}

void RtfFormattedText::finish(RtfAlignment lastAlignment)
{
    // Skipped right after endParagraph, which clears the flag; otherwise the document would gain
    // an empty last paragraph.
    if (m_paragraphOpen)
        closeParagraph(lastAlignment);
}

QString RtfFormattedText::html() const
{
    return QLatin1StringView("<html><body>") + m_body + QLatin1StringView("</body></html>");
}

void RtfFormattedText::closeSpan()
{
    if (m_spanOpen)
        m_paragraph += QLatin1StringView("</span>");
    m_spanOpen = false;
    m_runStyle.reset();
}

void RtfFormattedText::closeParagraph(RtfAlignment alignment)
{
    closeSpan();
    // An empty paragraph still takes a line: Qt knows it by its type, browsers by the <br>.
    const bool empty = m_paragraph.isEmpty();
    // pre-wrap keeps tabs and runs of spaces, which HTML would otherwise fold into one space.
    m_body += QLatin1StringView(empty ? "<p style=\"-qt-paragraph-type:empty;" : "<p style=\"")
        + QLatin1StringView("margin:0;white-space:pre-wrap") + alignmentCss(alignment) + QLatin1StringView("\">")
        + (empty ? QStringLiteral("<br>") : m_paragraph) + QLatin1StringView("</p>");
    m_paragraph.clear();
    m_paragraphOpen = false;
}
