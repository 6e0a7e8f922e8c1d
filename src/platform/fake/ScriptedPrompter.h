#pragma once

#include "platform/Prompter.h"

#include <QQueue>
#include <QStringList>

#include <functional>

// Answers questions from a queue (Yes when the queue is empty) and records every text shown.
class ScriptedPrompter final : public Prompter
{
public:
    QQueue<Button> answers;
    QStringList questions;
    QStringList messages;
    // Runs as each question is asked, to look at what the user sees at that moment.
    std::function<void()> whenAsked;
    QStringList errors; // the messages shown as errors, also listed in messages

    Button ask(const QString &text, const QList<Button> &) override
    {
        questions << text;
        if (whenAsked)
            whenAsked();
        return answers.isEmpty() ? Button::Yes : answers.dequeue();
    }
    void inform(const QString &text) override { messages << text; }
    void informOfError(const QString &text) override
    {
        messages << text;
        errors << text;
    }
};
