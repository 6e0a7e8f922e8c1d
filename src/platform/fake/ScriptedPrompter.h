#pragma once

#include "platform/Prompter.h"

#include <QQueue>
#include <QStringList>

// Answers questions from a queue (Yes when the queue is empty) and records every text shown.
class ScriptedPrompter final : public Prompter
{
public:
    QQueue<Button> answers;
    QStringList questions;
    QStringList messages;
    QStringList errors; // the messages shown as errors, also listed in messages

    Button ask(const QString &text, const QList<Button> &) override
    {
        questions << text;
        return answers.isEmpty() ? Button::Yes : answers.dequeue();
    }
    void inform(const QString &text) override { messages << text; }
    void informOfError(const QString &text) override
    {
        messages << text;
        errors << text;
    }
};
