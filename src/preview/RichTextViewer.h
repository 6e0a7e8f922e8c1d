#pragma once

#include "PreviewViewer.h"

class LongSteps;
class PageViewer;
class TextViewer;

// Rich text (RTF) items and .rtf files, turned into a page for the page view. Rich text
// is not edited in place.
class RichTextViewer : public FileViewer
{
public:
    RichTextViewer(PageViewer &page, LongSteps &steps, TextViewer &messages);

    QWidget *widget() const override;
    void clear() override {}
    void showFile(const QString &path) override;

    void showRichText(const QString &rtf);

private:
    PageViewer &m_page;
    LongSteps &m_steps;
    TextViewer &m_messages;
};
