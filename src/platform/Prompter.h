#pragma once

#include <QList>
#include <QString>

// How the core asks the user something or tells them something. The GUI answers with
// message boxes titled "Tucklo"; tests answer with a scripted fake.
class Prompter
{
public:
    enum class Button { Ok, Yes, No, Cancel };

    virtual ~Prompter() = default;

    // Shows text with the given buttons and returns the one chosen; the first one is the
    // default, whatever order the buttons are shown in.
    virtual Button ask(const QString &text, const QList<Button> &buttons) = 0;
    // A message with a single OK button.
    virtual void inform(const QString &text) = 0;
    // The same for a failure the program cannot get over (shown as an error).
    virtual void informOfError(const QString &text) { inform(text); }
};
