#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// The program's log on disk: one line per message, appended to
// "${XDG_STATE_HOME:-~/.local/state}/tucklo/tucklo.log". It stays small: once a line would
// take it past its bound the file becomes "tucklo.log.1" (replacing the one before) and a
// new one starts. Safe to write from any thread.
class LogFile
{
public:
    explicit LogFile(const QString &path, qint64 maxBytes = 1024 * 1024);

    // The log of the user running the program.
    static QString defaultPath();

    // Appends the line and a line break, rotating first when the bound would be passed.
    // False when the line could not be written.
    bool write(const QString &line);

    QString path() const { return m_path; }
    QString rotatedPath() const { return m_path + QStringLiteral(".1"); }

    // One line as the log keeps it: time, level, category, message.
    static QString formatLine(QtMsgType type, const char *category, const QString &message);

private:
    bool openForAppending();
    void rotate();

    QString m_path;
    qint64 m_maxBytes;
    QFile m_file;
    QMutex m_lock;
};

// Sends every message of level info and above to the log as well; every message still
// goes where it went before (standard error). The log must outlive the handler; the
// returned guard puts the previous handler back.
class LogFileHandler
{
public:
    explicit LogFileHandler(LogFile &log);
    ~LogFileHandler();
    LogFileHandler(const LogFileHandler &) = delete;
    LogFileHandler &operator=(const LogFileHandler &) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    // A message handler is a plain function: it finds the log through this.
    static LogFileHandler *&current();

    LogFile &m_log;
    QtMessageHandler m_previous;
    LogFileHandler *m_outer;
};
