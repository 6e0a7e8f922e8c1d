/*
 * Shows plain text in an edit box, with a bar below it while only the start of a long item is on
 * display. Text set from here goes through setPlainText, which picks the word wrap mode first. The
 * null state of m_whole tells whether a part is shown, so showText, showEmpty and showWhole reset
 * it through showPart(false) before they change the box. File reading runs through LongSteps, and
 * its callbacks end in showText.
 */
#include "TextViewer.h"

#include "LongSteps.h"
#include "PreviewTextFile.h"
#include "TextWrap.h"

#include "common/Translate.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr qint64 MaxTextFileBytes = 4 * 1024 * 1024;

// Carries the cut-off flag along with the text from the reading step to the callback, which adds
// the note about it.
struct TextFile
{
    QString text;
    bool truncated = false;
};

// The text box of the view. Text pasted into it is looked at before it is laid out, so that
// pasting one huge unbroken line is wrapped anywhere from the start. Tab moves the focus on,
// as in any other box of the window; Ctrl+Tab types a tab.
class TextBox : public QPlainTextEdit
{
public:
    explicit TextBox(QWidget *parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+Tab still goes to the base class. The
        // read-only test is needed because insertPlainText changes the text even in a read-only
        // box.
        if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier && !isReadOnly()) {
            insertPlainText(QStringLiteral("\t"));
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void insertFromMimeData(const QMimeData *source) override
    {
        // This only ever switches towards wrapping anywhere. A short paste says nothing about long
        // runs already in the box, so it must not switch back.
        if (source->hasText() && WrapModeFor(source->text()) == QTextOption::WrapAnywhere)
            setWordWrapMode(QTextOption::WrapAnywhere);
        QPlainTextEdit::insertFromMimeData(source);
    }
};
} // namespace

// The widgets are created in the order the header declares them, and later ones take earlier ones
// as parents: m_page and m_partBar must stay declared before their children.
TextViewer::TextViewer(QStackedWidget &stack, LongSteps &steps)
    : m_stack(stack), m_steps(steps), m_page(new QWidget(&stack)), m_edit(new TextBox(m_page)),
      m_partBar(new QWidget(m_page)), m_partNote(new QLabel(m_partBar)),
      m_showAll(new QPushButton(TranslateText(QStringLiteral("Show all")), m_partBar))
{
    m_edit->setObjectName(QStringLiteral("mClipboardItemContent"));
    m_edit->setAccessibleName(QStringLiteral("Preview"));
    m_edit->setReadOnly(true);
    m_showAll->setObjectName(QStringLiteral("btnShowAll"));
    m_showAll->setAccessibleName(m_showAll->text());
    m_partNote->setObjectName(QStringLiteral("lblPartShown"));
    m_partNote->setWordWrap(true);

    auto *bar = new QHBoxLayout(m_partBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_partNote, 1);
    bar->addWidget(m_showAll);
    auto *layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_partBar);
    m_partBar->hide();
    // Focus given to the page lands in the edit box.
    m_page->setFocusProxy(m_edit);
    m_stack.addWidget(m_page);
    // The page is the context object, so the connection ends with it.
    QObject::connect(m_showAll, &QPushButton::clicked, m_page, [this] { showWhole(); });
}

QWidget *TextViewer::widget() const
{
    return m_page;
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
            // The note becomes part of the shown text, so text() returns it too, as it does the
            // heading line.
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
    // If m_whole were kept here, "Show all" would replace the new text with the previous item's.
    showPart(false);
    m_edit->setLineWrapMode(wrap);
    setPlainText(text);
    m_stack.setCurrentWidget(m_page);
}

void TextViewer::showItemText(const QString &text)
{
    if (text.size() <= FirstPartChars) {
        showText(text);
        return;
    }
    // The cut is normally 262144. When the character at index 262143 is the first half of a
    // surrogate pair, the cut becomes 262143 and both halves are left for the whole text.
    qsizetype cut = FirstPartChars;
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setPlainText(text.left(cut));
    m_whole = text; // shared with the item, not copied
    const QLocale locale;
    m_partNote->setText(TranslateText(QStringLiteral("Only the first %1 of %2 characters are shown."))
                            .arg(locale.toString(cut), locale.toString(text.size())));
    showPart(true);
    m_stack.setCurrentWidget(m_page);
}

void TextViewer::showWhole()
{
    if (!partShown())
        return;
    // showPart(false) clears m_whole, so the text is held here first; the copy shares its data.
    const QString whole = m_whole;
    showPart(false);
    QApplication::setOverrideCursor(Qt::WaitCursor); // the user asked for it: the wait is his choice
    setPlainText(whole);
    QApplication::restoreOverrideCursor();
}

void TextViewer::setPlainText(const QString &text)
{
    // The mode is set before the text, so that a long run is never laid out at word boundaries
    // first.
    m_edit->setWordWrapMode(WrapModeFor(text));
    m_edit->setPlainText(text);
}

void TextViewer::showPart(bool part)
{
    // It has to be a null string, since partShown() tests for null. When a part is shown, the
    // caller sets m_whole itself.
    if (!part)
        m_whole = QString();
    m_partBar->setVisible(part);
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
    // Handing over the whole text, not the visible part, gives the copy its own working "Show
    // all".
    if (other.partShown())
        showItemText(other.m_whole);
    else
        showText(other.text(), other.m_edit->lineWrapMode());
}

void TextViewer::showEmpty()
{
    showPart(false);
    m_edit->clear();
    m_stack.setCurrentWidget(m_page);
}

void TextViewer::setEditable(bool editable)
{
    m_edit->setReadOnly(!editable);
    if (editable)
        m_edit->setFocus();
}

void TextViewer::setPointSize(int points)
{
    // A font sized in pixels reports a point size of -1, so it does not match and gets the new
    // size.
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
