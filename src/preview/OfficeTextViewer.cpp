#include "OfficeTextViewer.h"

#include "LongSteps.h"
#include "PreviewOfficeText.h"
#include "TextViewer.h"

OfficeTextViewer::OfficeTextViewer(TextViewer &text, LongSteps &steps) : m_text(text), m_steps(steps) {}

QWidget *OfficeTextViewer::widget() const
{
    return m_text.widget();
}

void OfficeTextViewer::showFile(const QString &path)
{
    m_steps.read<QString>(
        LongSteps::LoadingFile, [path](const std::atomic_bool &) { return OfficeDocumentText(path); },
        [this](const QString &text) { m_text.showText(text); },
        [this](const QString &error) { m_text.showCannotPreview(error); });
}
