/*
 * Shows questions, notices and errors as modal message boxes over the owner window. ask() turns
 * the prompter's buttons into Qt's, runs the box and turns the result back, so callers see no Qt
 * values; inform() and informOfError() offer OK alone and differ only in the icon. Each text
 * passes through shownText() and each box through translateButtons() before exec().
 */
#include "MessageBoxPrompter.h"

#include "common/Translate.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {
// Messages are written with CR LF line breaks; a screen reader would read the CR aloud.
QString shownText(QString text)
{
    // The pairs go first: if lone CRs were replaced before them, "a\r\nb" would end up with two
    // line breaks instead of one.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QMessageBox::StandardButton toStandard(Prompter::Button button)
{
    switch (button) {
    case Prompter::Button::Ok:
        return QMessageBox::Ok;
    case Prompter::Button::Yes:
        return QMessageBox::Yes;
    case Prompter::Button::No:
        return QMessageBox::No;
    case Prompter::Button::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

Prompter::Button fromStandard(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return Prompter::Button::Yes;
    case QMessageBox::No:
        return Prompter::Button::No;
    case QMessageBox::Cancel:
        return Prompter::Button::Cancel;
    // Covers OK and also any result without a case above.
    default:
        return Prompter::Button::Ok;
    }
}
// The buttons speak the chosen language; in English they keep Qt's texts with their mnemonics.
void translateButtons(QMessageBox &box)
{
    const std::pair<QMessageBox::StandardButton, const char *> captions[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Yes, "Yes"}, {QMessageBox::No, "No"}, {QMessageBox::Cancel, "Cancel"}};
    for (const auto &[standard, english] : captions) {
        // button() gives null for a button the box does not have, so the captions of absent
        // buttons are skipped.
        QAbstractButton *button = box.button(standard);
        const QString translated = TranslateText(QLatin1String(english));
        if (button && translated != QLatin1String(english))
            button->setText(translated);
    }
}
} // namespace

Prompter::Button MessageBoxPrompter::ask(const QString &text, const QList<Button> &buttons)
{
    QMessageBox::StandardButtons standard;
    for (const Button button : buttons)
        standard |= toStandard(button);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tucklo"), shownText(text), standard, m_owner);
    // The first button in the caller's list becomes the one the Enter key presses, so the order of
    // the list matters.
    if (!buttons.isEmpty())
        box.setDefaultButton(toStandard(buttons.first()));
    translateButtons(box);
    return fromStandard(box.exec());
}

void MessageBoxPrompter::inform(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tucklo"), shownText(text), QMessageBox::Ok, m_owner);
    translateButtons(box);
    box.exec();
}

void MessageBoxPrompter::informOfError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tucklo"), shownText(text), QMessageBox::Ok, m_owner);
    translateButtons(box);
    box.exec();
}
