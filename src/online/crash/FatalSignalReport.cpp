/*
 * Writes a short text report from inside a fatal signal handler and turns it back into a BugReport
 * at a later start. install has to run first, in normal context: it fills the static path and
 * version buffers, provides the handler's stack and registers the handler. onFatalSignal then
 * works from those buffers with plain descriptor calls and lets the signal end the program.
 * takePending parses the same lines, so the labels written by the handler and the labels looked
 * for there must change together.
 */
#include "FatalSignalReport.h"

#include "CrashReporter.h"

#include "common/Logging.h"
#include "common/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {
// Everything the handler needs is made before any signal: it may neither allocate nor lock.
char reportPath[4096];
char versionLine[128];
// Room for the handler on a failing or overflowing stack.
alignas(16) char handlerStack[64 * 1024];

constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Bounds what takePending reads into memory; text past this size is dropped.
constexpr qint64 MaxReportBytes = 64 * 1024;

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    }
    return "signal";
}

void writeText(int fd, const char *text)
{
    // write may take fewer bytes than asked, so the loop moves on by the count it returns. An
    // error or a zero count gives up, and the rest of this text is missing from the report.
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

void writeNumber(int fd, int number)
{
    // Division yields the lowest digit first, so the buffer is filled from its end: for 31, '1'
    // goes before the terminator and '3' before that. The largest 32-bit value has ten digits and
    // fits. The do loop runs once even for zero, which gives "0"; a negative number is written as
    // "0" too.
    char digits[16];
    char *end = digits + sizeof digits - 1;
    *end = '\0';
    char *start = end;
    unsigned value = number < 0 ? 0u : unsigned(number);
    do {
        *--start = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && start > digits);
    writeText(fd, start);
}

void onFatalSignal(int signal)
{
    // Truncating replaces a report that was never picked up, so the file describes the latest
    // failure. If the file cannot be opened, the signal still takes its default course below.
    const int fd = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "signal: ");
        writeText(fd, signalName(signal));
        writeText(fd, " (");
        writeNumber(fd, signal);
        writeText(fd, ")\n");
        writeText(fd, versionLine);
        writeText(fd, "backtrace:\n");
        void *frames[64];
        // At most 64 frames are kept. backtrace_symbols_fd writes straight to the descriptor,
        // where backtrace_symbols would allocate its result.
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        fsync(fd);
        close(fd);
    }
    // End the way the signal would have ended the program without us (a core dump, the
    // exit status a parent sees).
    ::signal(signal, SIG_DFL);
    // The signal is blocked while its own handler runs. Without unblocking it, raise would leave
    // it pending until the handler returned instead of ending the program here.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
}
} // namespace

namespace FatalSignalReport {

QString defaultPath()
{
    return XdgBaseFolder("XDG_STATE_HOME", QStringLiteral("/.local/state"))
        + QStringLiteral("/tucklo/crash-report.txt");
}

bool install(const QString &path)
{
    const QByteArray encodedPath = QFile::encodeName(path);
    const QByteArray version = "application version: " + BugReport::ProgramVersionText().toUtf8() + '\n';
    // The copies below include the terminating zero, so the text must be strictly shorter than its
    // buffer: a path of 4095 bytes fits, one of 4096 does not. Nothing has been installed at this
    // point.
    if (encodedPath.size() >= qsizetype(sizeof reportPath) || version.size() >= qsizetype(sizeof versionLine)) {
        qCWarning(lcOnline) << "The crash report path is too long; fatal signals are not reported";
        return false;
    }
    std::memcpy(reportPath, encodedPath.constData(), size_t(encodedPath.size()) + 1);
    std::memcpy(versionLine, version.constData(), size_t(version.size()) + 1);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        qCWarning(lcOnline) << "Cannot make the folder for crash reports";

    // The first backtrace loads the unwinder, which allocates: done here, not in the handler.
    void *frame[1];
    backtrace(frame, 1);

    // The alternate stack is registered before the handlers that ask for it. The buffer is static
    // because it must outlive this call.
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    if (sigaltstack(&stack, nullptr) != 0) {
        qCWarning(lcOnline) << "Cannot give the crash handler a stack of its own:" << strerror(errno);
        return false;
    }
    struct sigaction action
    {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // Without SA_ONSTACK the handler would start on the stack that failed, which has no room left
    // after an overflow.
    action.sa_flags = SA_ONSTACK;
    for (const int signal : FatalSignals) {
        if (sigaction(signal, &action, nullptr) != 0) {
            qCWarning(lcOnline) << "Cannot install the crash handler for signal" << signal;
            return false;
        }
    }
    return true;
}

std::optional<BugReport> takePending(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.read(MaxReportBytes);
    else
        qCWarning(lcOnline) << "Cannot read the crash report" << path << file.errorString();
    // The file is removed before its text is looked at, and also when it could not be read, so a
    // damaged or empty report does not come back at the next start.
    file.close();
    if (!file.remove())
        qCWarning(lcOnline) << "Cannot remove the crash report" << path << file.errorString();
    if (text.isEmpty())
        return std::nullopt;

    BugReport report;
    report.error = QStringLiteral("fatal signal in the previous run");
    QStringList frames;
    bool inBacktrace = false;
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        // Tested first: after the "backtrace:" line the remaining lines are frames, even one that
        // happens to begin like a label.
        if (inBacktrace) {
            frames << line;
        } else if (line.startsWith(QLatin1String("signal: "))) {
            // The label "signal: " is 8 characters long, so "signal: SIGSEGV (11)" leaves "SIGSEGV
            // (11)"; the version label below is 21 long.
            report.error = QStringLiteral("fatal signal %1 in the previous run").arg(line.mid(8));
        } else if (line.startsWith(QLatin1String("application version: "))) {
            report.version = line.mid(21);
        } else if (line == QLatin1String("backtrace:")) {
            inBacktrace = true;
        }
    }
    report.backtrace = frames.join(QLatin1Char('\n')).trimmed();
    return report;
}

void offerPending(const QString &path, CrashReporter &reporter)
{
    if (const std::optional<BugReport> report = takePending(path))
        reporter.report(*report);
}

} // namespace FatalSignalReport
