/*
 * Lists the entry names of a ZIP archive as unwrapped text. The read goes through LongSteps, and
 * its result or error ends up in the TextViewer passed in, whose widget also serves as this
 * viewer's own.
 */
#include "ZipListingViewer.h"

#include "LongSteps.h"
#include "PreviewZip.h"
#include "TextViewer.h"

ZipListingViewer::ZipListingViewer(TextViewer &text, LongSteps &steps) : m_text(text), m_steps(steps) {}

QWidget *ZipListingViewer::widget() const
{
    return m_text.widget();
}

void ZipListingViewer::showFile(const QString &path)
{
    m_steps.read<QStringList>(
        LongSteps::ScanningFolder, [path](const std::atomic_bool &) { return ListZipEntries(path); },
        [this](const QStringList &names) {
            m_text.showFileContent(names.join(QLatin1Char('\n')), QPlainTextEdit::NoWrap);
        },
        [this](const QString &error) { m_text.showCannotPreview(error); });
}
