#pragma once

#include "PreviewViewer.h"

class LongSteps;
class PreviewPicture;
class QStackedWidget;
class TextViewer;

// Picture files (imgClipboardItem), read on a worker and scaled down to fit.
class PictureViewer : public FileViewer
{
public:
    PictureViewer(QStackedWidget &stack, LongSteps &steps, TextViewer &messages);

    QWidget *widget() const override;
    void clear() override;
    void showFile(const QString &path) override;

    void copyFrom(const PictureViewer &other);

private:
    QStackedWidget &m_stack;
    LongSteps &m_steps;
    TextViewer &m_messages;
    PreviewPicture *m_picture;
};
