#pragma once

#include "online/crash/InputQuery.h"
#include "online/mail/MailSending.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QQueue>

#include <optional>

// Answers the input query from a queue (cancel when it is empty) and records what was shown.
class ScriptedInputQuery final : public InputQuery
{
public:
    struct Shown
    {
        QString caption;
        QString prompt;
        QString value;
    };
    QQueue<std::optional<QString>> answers;
    QList<Shown> shown;

    std::optional<QString> ask(const QString &caption, const QString &prompt, const QString &value) override
    {
        shown.append({caption, prompt, value});
        return answers.isEmpty() ? std::nullopt : answers.dequeue();
    }
};

// Keeps each message with the text of its attachment (read at once: the file may be gone
// later) and answers when the test says so.
class HeldMailSender final : public MailSender
{
public:
    struct Sent
    {
        MailAccount account;
        MailMessage message;
        QString attachmentName;
        QByteArray attachment;
    };
    QList<Sent> sent;

    void send(const MailAccount &account, const MailMessage &message, QObject *context,
              std::function<void(const MailOutcome &)> done) override
    {
        QFile file(message.attachmentPath);
        file.open(QIODevice::ReadOnly);
        sent.append({account, message, QFileInfo(message.attachmentPath).fileName(), file.readAll()});
        m_context = context;
        m_done = std::move(done);
    }

    bool waiting() const { return bool(m_done); }
    void answer(MailOutcome::Result result)
    {
        auto done = std::move(m_done);
        m_done = nullptr;
        if (done && m_context)
            done(MailOutcome{result, QString(), QString()});
    }

private:
    QPointer<QObject> m_context;
    std::function<void(const MailOutcome &)> m_done;
};
