#pragma once

#include <QString>

#include <optional>

// How the program asks the user for one line of text. The GUI answers with an
// InputQueryDialog; tests answer with a script.
class InputQuery
{
public:
    virtual ~InputQuery() = default;

    // Shows the prompt under the caption with value filled in; the text the user confirmed,
    // or nothing when they cancelled.
    virtual std::optional<QString> ask(const QString &caption, const QString &prompt, const QString &value) = 0;
};
