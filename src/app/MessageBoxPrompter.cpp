#include "MessageBoxPrompter.h"

#include <QMessageBox>

namespace {
// Messages are written with CR LF line breaks; a screen reader would read the CR aloud.
QString shownText(QString text)
{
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
    default:
        return Prompter::Button::Ok;
    }
}
} // namespace

Prompter::Button MessageBoxPrompter::ask(const QString &text, const QList<Button> &buttons)
{
    QMessageBox::StandardButtons standard;
    for (const Button button : buttons)
        standard |= toStandard(button);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tucklo"), shownText(text), standard, m_owner);
    if (!buttons.isEmpty())
        box.setDefaultButton(toStandard(buttons.first()));
    return fromStandard(box.exec());
}

void MessageBoxPrompter::inform(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tucklo"), shownText(text), QMessageBox::Ok, m_owner);
    box.exec();
}

void MessageBoxPrompter::informOfError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tucklo"), shownText(text), QMessageBox::Ok, m_owner);
    box.exec();
}
