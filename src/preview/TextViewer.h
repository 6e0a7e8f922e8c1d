#pragma once

#include "PreviewViewer.h"

#include <QPlainTextEdit>

class LongSteps;
class QLabel;
class QPushButton;
class QStackedWidget;

// The text view of the preview (mClipboardItemContent): text items, text files, and the
// messages of the other viewers. It is also where text is edited in place; it keeps its
// text when the preview is cleared. Of a huge text item it shows the first part at once
// and offers the rest, so that focusing such an item never holds the window up.
class TextViewer : public FileViewer
{
public:
    TextViewer(QStackedWidget &stack, LongSteps &steps);

    QWidget *widget() const override;
    void clear() override {}
    // A text file, under a "File Content:" line and cut after its first megabytes.
    void showFile(const QString &path) override;

    // The characters of a text item shown at first; a longer text shows the rest on demand.
    static constexpr qsizetype FirstPartChars = 256 * 1024;

    void showText(const QString &text, QPlainTextEdit::LineWrapMode wrap = QPlainTextEdit::WidgetWidth);
    // A text item: its first part when it is huge, with "Show all" below it.
    void showItemText(const QString &text);
    // Only the first part of the text is shown.
    bool partShown() const { return !m_whole.isNull(); }
    // Shows the whole text after its first part.
    void showWhole();
    // What a file holds, under a "File Content:" line.
    void showFileContent(const QString &content, QPlainTextEdit::LineWrapMode wrap);
    // "Cannot preview this file", with the reason below it when there is one.
    void showCannotPreview(const QString &reason = {});
    // Shows what the other text view shows, as it is wrapped there.
    void copyFrom(const TextViewer &other);
    QString text() const { return m_edit->toPlainText(); }
    // Replaces the text where it is shown, as it is wrapped.
    void replaceText(const QString &text) { setPlainText(text); }

    // An empty text view to type into.
    void showEmpty();
    void setEditable(bool editable);
    // The text size of the main preview follows the settings; a detached one is fixed.
    void setPointSize(int points);
    void setPixelSize(int pixels);

private:
    void setPlainText(const QString &text);
    void showPart(bool part);

    QStackedWidget &m_stack;
    LongSteps &m_steps;
    QWidget *m_page; // the text view, and below it the offer to show the whole text
    QPlainTextEdit *m_edit;
    QWidget *m_partBar;
    QLabel *m_partNote;
    QPushButton *m_showAll;
    QString m_whole; // the whole text while only its first part is shown; null otherwise
};
