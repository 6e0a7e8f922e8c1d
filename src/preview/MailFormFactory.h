#pragma once

#include <QString>

class QWidget;

// Makes the compose form that the main preview shows for an e-mail address item. The
// program provides it; without one the preview shows the address as a mail link.
class MailFormFactory
{
public:
    virtual ~MailFormFactory() = default;

    // A form addressed to `address`, without parent: the preview takes it over and frees it
    // when the preview is cleared.
    virtual QWidget *createMailForm(const QString &address) = 0;
};
