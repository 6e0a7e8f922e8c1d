#pragma once

#include "platform/Prompter.h"

class QWidget;

// Asks through message boxes titled "Tucklo", owned by the given window.
class MessageBoxPrompter final : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget *owner = nullptr) : m_owner(owner) {}

    void setOwner(QWidget *owner) { m_owner = owner; }

    Button ask(const QString &text, const QList<Button> &buttons) override;
    void inform(const QString &text) override;
    void informOfError(const QString &text) override;

private:
    QWidget *m_owner;
};
