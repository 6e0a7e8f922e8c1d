#pragma once

#include "PreviewViewer.h"

class LongSteps;
class TextViewer;

// Office Open XML documents (.docx, .xlsx, .pptx): their text, in the text view.
class OfficeTextViewer : public FileViewer
{
public:
    OfficeTextViewer(TextViewer &text, LongSteps &steps);

    QWidget *widget() const override;
    void clear() override {}
    void showFile(const QString &path) override;

private:
    TextViewer &m_text;
    LongSteps &m_steps;
};
