#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Collects the messages the program logs while it lives, with their categories, in
// place of printing them.
class LogCapture
{
public:
    struct Message
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::collect)), m_outer(current()) { current() = this; }
    ~LogCapture()
    {
        current() = m_outer;
        qInstallMessageHandler(m_previous);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QList<Message> &messages() const { return m_messages; }

private:
    // A message handler is a plain function: it finds the capture through this pointer.
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (LogCapture *capture = current())
            capture->m_messages.append({type, QString::fromUtf8(context.category ? context.category : ""), text});
    }

    QtMessageHandler m_previous;
    LogCapture *m_outer;
    QList<Message> m_messages;
};
