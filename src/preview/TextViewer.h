#pragma once

#include "PreviewViewer.h"

#include <QPlainTextEdit>

class LongSteps;
class QStackedWidget;

// The text view of the preview (mClipboardItemContent): text items, text files, and the
// messages of the other viewers. It is also where text is edited in place; it keeps its
// text when the preview is cleared.
class TextViewer : public FileViewer
{
public:
    TextViewer(QStackedWidget &stack, LongSteps &steps);

    QWidget *widget() const override;
    void clear() override {}
    // A text file, under a "File Content:" line and cut after its first megabytes.
    void showFile(const QString &path) override;

    void showText(const QString &text, QPlainTextEdit::LineWrapMode wrap = QPlainTextEdit::WidgetWidth);
    // What a file holds, under a "File Content:" line.
    void showFileContent(const QString &content, QPlainTextEdit::LineWrapMode wrap);
    // "Cannot preview this file", with the reason below it when there is one.
    void showCannotPreview(const QString &reason = {});
    // Shows what the other text view shows, as it is wrapped there.
    void copyFrom(const TextViewer &other);
    QString text() const { return m_edit->toPlainText(); }
    // Replaces the text where it is shown, as it is wrapped.
    void replaceText(const QString &text) { m_edit->setPlainText(text); }

    // An empty text view to type into.
    void showEmpty();
    void setEditable(bool editable);
    // The text size of the main preview follows the settings; a detached one is fixed.
    void setPointSize(int points);
    void setPixelSize(int pixels);

private:
    QStackedWidget &m_stack;
    LongSteps &m_steps;
    QPlainTextEdit *m_edit;
};
