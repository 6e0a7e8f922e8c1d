/*
 * Writes log lines to a file of bounded size and feeds it from Qt's messages. LogFileHandler
 * installs itself as the message handler; handle formats a message, passes it to LogFile::write
 * and then calls the previous handler. LogFile opens its file at the first write and does its file
 * work under one mutex.
 */
#include "LogFile.h"

#include "XdgFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

LogFile::LogFile(const QString &path, qint64 maxBytes) : m_path(path), m_maxBytes(maxBytes), m_file(path) {}

QString LogFile::defaultPath()
{
    return XdgBaseFolder("XDG_STATE_HOME", QStringLiteral("/.local/state")) + QStringLiteral("/tucklo/tucklo.log");
}

QString LogFile::formatLine(QtMsgType type, const char *category, const QString &message)
{
    const char *level = "debug";
    switch (type) {
    case QtDebugMsg:
        break;
    case QtInfoMsg:
        level = "info";
        break;
    case QtWarningMsg:
        level = "warning";
        break;
    case QtCriticalMsg:
        level = "critical";
        break;
    case QtFatalMsg:
        level = "fatal";
        break;
    }
    // One arg call with all the values fills the places in a single pass, so a "%1" inside the
    // message stays as it is.
    return QStringLiteral("%1 %2 %3: %4")
        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QLatin1String(level),
             QLatin1String(category && *category ? category : "default"), message);
}

bool LogFile::write(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    QMutexLocker lock(&m_lock);
    if (!m_file.isOpen() && !openForAppending())
        return false;
    // An empty file is not rotated, so a line longer than the bound is still written. With a bound
    // of 100 and 95 bytes in the file, a 5-byte line fits and a 6-byte one rotates.
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_maxBytes) {
        rotate();
        if (!m_file.isOpen())
            return false;
    }
    // Unbuffered, so that a crash right after loses nothing already logged.
    return m_file.write(bytes) == bytes.size() && m_file.flush();
}

bool LogFile::openForAppending()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void LogFile::rotate()
{
    m_file.close();
    // QFile::rename does not replace an existing file, so the older log has to go first.
    QFile::remove(rotatedPath());
    QFile::rename(m_path, rotatedPath());
    openForAppending();
}

LogFileHandler::LogFileHandler(LogFile &log) : m_log(log), m_previous(nullptr), m_outer(current())
{
    current() = this;
    m_previous = qInstallMessageHandler(&LogFileHandler::handle);
}

LogFileHandler::~LogFileHandler()
{
    // Handlers must end in the reverse order of their making, since each one puts back what it
    // found.
    qInstallMessageHandler(m_previous);
    current() = m_outer;
}

LogFileHandler *&LogFileHandler::current()
{
    static LogFileHandler *handler = nullptr;
    return handler;
}

void LogFileHandler::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogFileHandler *handler = current();
    if (!handler)
        return;
    // A failure to write the log must not log again, endlessly.
    static thread_local bool writing = false;
    if (type != QtDebugMsg && !writing) {
        writing = true;
        handler->m_log.write(LogFile::formatLine(type, context.category, message));
        writing = false;
    }
    if (handler->m_previous)
        handler->m_previous(type, context, message);
}
