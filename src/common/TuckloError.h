#pragma once

#include <QString>
#include <stdexcept>

// The program's one exception type: failures that reach a caller carry a message a user can read.
class TuckloError : public std::runtime_error
{
public:
    explicit TuckloError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};
