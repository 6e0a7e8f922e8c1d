#include "PictureViewer.h"

#include "LongSteps.h"
#include "PreviewPicture.h"
#include "TextViewer.h"

#include <QStackedWidget>

PictureViewer::PictureViewer(QStackedWidget &stack, LongSteps &steps, TextViewer &messages)
    : m_stack(stack), m_steps(steps), m_messages(messages), m_picture(new PreviewPicture(&stack))
{
    m_picture->setObjectName(QStringLiteral("imgClipboardItem"));
    m_stack.addWidget(m_picture);
}

QWidget *PictureViewer::widget() const
{
    return m_picture;
}

void PictureViewer::clear()
{
    m_picture->clearPicture();
}

void PictureViewer::showFile(const QString &path)
{
    m_steps.run<QImage>(
        LongSteps::LoadingFile, [path](const std::atomic_bool &) { return PreviewPicture::read(path); },
        [this](const QImage &image) {
            m_stack.setCurrentWidget(m_picture);
            if (!m_picture->showImage(image))
                m_messages.showCannotPreview();
        });
}

void PictureViewer::copyFrom(const PictureViewer &other)
{
    m_picture->showImage(other.m_picture->image());
    m_stack.setCurrentWidget(m_picture);
}
