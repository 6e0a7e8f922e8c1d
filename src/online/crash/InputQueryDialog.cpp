/*
 * Builds a modal form from a list of prompts and returns the edited lines, or nothing when the
 * user cancels. The constructor makes one label and one edit per prompt and keeps the edits in
 * prompt order, which is also the order of values(). The static ask runs the dialog and reads the
 * edits while it still exists; DialogInputQuery narrows that to a single prompt. The width is
 * settled before the dialog is centred, since the wrapped labels get their height from it.
 */
#include "InputQueryDialog.h"

#include "common/Translate.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int MaxValueLength = 255;
// Room around the widest prompt line, in average character widths.
constexpr int MarginCharacters = 12;

// Prompts are written with CR LF line breaks; a screen reader would read the CR aloud.
QString shownText(QString text)
{
    // The pair is replaced first; otherwise each CR LF would become two line breaks.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

bool startsWithControlCharacter(const QString &prompt)
{
    // Codes 0 to 31 count, a line break included. An empty prompt has no first character to look
    // at.
    return !prompt.isEmpty() && prompt.front().unicode() < 32;
}

int longestLineLength(const QStringList &prompts)
{
    // Measures in characters, not pixels, and over single lines, so a prompt with line breaks does
    // not widen the dialog by its total length.
    int longest = 0;
    for (const QString &prompt : prompts) {
        for (const QString &line : shownText(prompt).split(QLatin1Char('\n')))
            longest = std::max(longest, int(line.size()));
    }
    return longest;
}
} // namespace

InputQueryDialog::InputQueryDialog(const QString &caption, const QStringList &prompts, const QStringList &values,
                                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InputQueryDialog"));
    setWindowTitle(caption);
    setAccessibleName(caption);
    auto *layout = new QVBoxLayout(this);
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        QString prompt = prompts.at(i);
        // QList::value gives an empty string when there are fewer values than prompts, so the
        // lists may differ in length.
        auto *edit = new QLineEdit(values.value(i));
        if (startsWithControlCharacter(prompt)) {
            // The marker is taken off this copy before the label and the accessible name are made
            // from it.
            prompt.remove(0, 1);
            edit->setEchoMode(QLineEdit::Password);
        }
        auto *label = new QLabel(shownText(prompt));
        label->setWordWrap(true);
        label->setBuddy(edit);
        // Also shortens a starting value that is longer. Shortening drops the selection, so
        // selectAll has to come after it.
        edit->setMaxLength(MaxValueLength);
        edit->setAccessibleName(shownText(prompt));
        edit->selectAll();
        layout->addWidget(label);
        layout->addWidget(edit);
        m_edits << edit;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    // The texts come from the program's own translation rather than Qt's, and the accessible names
    // follow them.
    const std::pair<QDialogButtonBox::StandardButton, const char *> captions[] = {{QDialogButtonBox::Ok, "OK"},
                                                                                  {QDialogButtonBox::Cancel, "Cancel"}};
    for (const auto &[standard, english] : captions) {
        QPushButton *button = buttons->button(standard);
        button->setText(TranslateText(QLatin1String(english)));
        button->setAccessibleName(button->text());
    }
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    const int averageCharacter = QFontMetrics(font()).averageCharWidth();
    // For a longest line of 40 characters at 8 pixels each this gives (40 + 12) * 8 = 416 pixels.
    // The cap is nine tenths of the available screen width, and longer lines then wrap in their
    // labels.
    int width = (longestLineLength(prompts) + MarginCharacters) * averageCharacter;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    setFixedWidth(width);
    if (!m_edits.isEmpty())
        m_edits.first()->setFocus();
    centreOnScreen();
}

QStringList InputQueryDialog::values() const
{
    QStringList values;
    for (const QLineEdit *edit : m_edits)
        values << edit->text();
    return values;
}

std::optional<QStringList> InputQueryDialog::ask(const QString &caption, const QStringList &prompts,
                                                 const QStringList &values, QWidget *parent)
{
    InputQueryDialog dialog(caption, prompts, values, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.values();
}

void InputQueryDialog::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The size must be final before the position is worked out, because a dialog not yet shown has
    // not been laid out.
    adjustSize();
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

std::optional<QString> DialogInputQuery::ask(const QString &caption, const QString &prompt, const QString &value)
{
    const std::optional<QStringList> values = InputQueryDialog::ask(caption, {prompt}, {value});
    if (!values)
        return std::nullopt;
    return values->value(0);
}
