/*
 * Converts RTF to HTML with RtfReader and shows the result in the page view, whose widget doubles
 * as this viewer's own. A file is read and converted in a step handed to LongSteps, and an error
 * there ends up as a message in the text view. Text already in memory is converted directly in the
 * call.
 */
#include "RichTextViewer.h"

#include "LongSteps.h"
#include "PageViewer.h"
#include "PreviewTextFile.h"
#include "TextViewer.h"

#include "capture/RtfReader.h"

namespace {
constexpr qint64 MaxRichTextFileBytes = 4 * 1024 * 1024;
} // namespace

RichTextViewer::RichTextViewer(PageViewer &page, LongSteps &steps, TextViewer &messages)
    : m_page(page), m_steps(steps), m_messages(messages)
{
}

QWidget *RichTextViewer::widget() const
{
    return m_page.widget();
}

void RichTextViewer::showFile(const QString &path)
{
    // The reading step captures a copy of the path and nothing of this viewer; the views are
    // touched in the two callbacks alone.
    m_steps.read<QString>(
        LongSteps::LoadingFile,
        [path](const std::atomic_bool &) {
            return RtfReader::read(QStringView(ReadPreviewTextFile(path, MaxRichTextFileBytes))).html;
        },
        [this](const QString &html) { m_page.showPage(html, true); },
        [this](const QString &error) { m_messages.showCannotPreview(error); });
}

void RichTextViewer::showRichText(const QString &rtf)
{
    // Of a huge text only the beginning is read: the reader takes a cut-off group as closed.
    if (rtf.size() > PageViewer::FirstPartChars)
        m_page.showFirstPart(RtfReader::read(QStringView(rtf).first(PageViewer::FirstPartChars)).html,
                             PageViewer::FirstPartChars, rtf.size(), true);
    else
        m_page.showPage(RtfReader::read(QStringView(rtf)).html, true);
}
