#pragma once

#include "PreviewViewer.h"

class LongSteps;
class TextViewer;

// Any ZIP archive: the names of its entries, one a line, in the text view.
class ZipListingViewer : public FileViewer
{
public:
    ZipListingViewer(TextViewer &text, LongSteps &steps);

    QWidget *widget() const override;
    void clear() override {}
    void showFile(const QString &path) override;

private:
    TextViewer &m_text;
    LongSteps &m_steps;
};
