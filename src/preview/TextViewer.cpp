#include "TextViewer.h"

#include "LongSteps.h"
#include "PreviewTextFile.h"

#include "common/Translate.h"

#include <QStackedWidget>

namespace {
constexpr qint64 MaxTextFileBytes = 4 * 1024 * 1024;

struct TextFile
{
    QString text;
    bool truncated = false;
};
} // namespace

TextViewer::TextViewer(QStackedWidget &stack, LongSteps &steps)
    : m_stack(stack), m_steps(steps), m_edit(new QPlainTextEdit(&stack))
{
    m_edit->setObjectName(QStringLiteral("mClipboardItemContent"));
    m_edit->setAccessibleName(QStringLiteral("Preview"));
    m_edit->setReadOnly(true);
    m_stack.addWidget(m_edit);
}

QWidget *TextViewer::widget() const
{
    return m_edit;
}

void TextViewer::showFile(const QString &path)
{
    m_steps.read<TextFile>(
        LongSteps::LoadingFile,
        [path](const std::atomic_bool &) {
            TextFile file;
            file.text = ReadPreviewTextFile(path, MaxTextFileBytes, &file.truncated);
            return file;
        },
        [this](const TextFile &file) {
            QString content = file.text;
            if (file.truncated)
                content +=
                    QLatin1Char('\n') + TranslateText(QStringLiteral("(only the beginning of the file is shown)"));
            showFileContent(content, QPlainTextEdit::WidgetWidth);
        },
        [this](const QString &error) { showCannotPreview(error); });
}

void TextViewer::showText(const QString &text, QPlainTextEdit::LineWrapMode wrap)
{
    m_edit->setLineWrapMode(wrap);
    m_edit->setPlainText(text);
    m_stack.setCurrentWidget(m_edit);
}

void TextViewer::showFileContent(const QString &content, QPlainTextEdit::LineWrapMode wrap)
{
    showText(TranslateText(QStringLiteral("File Content")) + QLatin1Char(':') + QLatin1Char('\n') + content, wrap);
}

void TextViewer::showCannotPreview(const QString &reason)
{
    QString message = TranslateText(QStringLiteral("Cannot preview this file"));
    if (!reason.isEmpty())
        message += QLatin1Char('\n') + reason;
    showText(message);
}

void TextViewer::copyFrom(const TextViewer &other)
{
    showText(other.text(), other.m_edit->lineWrapMode());
}

void TextViewer::showEmpty()
{
    m_edit->clear();
    m_stack.setCurrentWidget(m_edit);
}

void TextViewer::setEditable(bool editable)
{
    m_edit->setReadOnly(!editable);
    if (editable)
        m_edit->setFocus();
}

void TextViewer::setPointSize(int points)
{
    if (m_edit->font().pointSize() == points)
        return; // a new font lays out the old text again: only when the size really changed
    QFont font = m_edit->font();
    font.setPointSize(points);
    m_edit->setFont(font);
}

void TextViewer::setPixelSize(int pixels)
{
    QFont font = m_edit->font();
    font.setPixelSize(pixels);
    m_edit->setFont(font);
}
