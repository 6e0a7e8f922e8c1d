/*
 * Runs the real program and the command-line tools around it as child processes in a throwaway
 * home folder, so a test can drive it from outside. The constructor builds one environment that
 * the children share, which is how the tools reach the same data, settings and X server as the
 * program. Queries and input go through run(), which blocks until a short-lived command ends, and
 * waitUntil() repeats such queries until the program has caught up. A test writes its settings,
 * calls start(), waits for a window, then terminates the program and waits for its exit; the
 * destructor ends whatever is left.
 */
#include "RunningProgram.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {
QString binary(const char *name)
{
    // TUCKLO_BIN_DIR must be a string literal, because it is joined to "/" at compile time.
    return QStringLiteral(TUCKLO_BIN_DIR "/") + QLatin1String(name);
}
} // namespace

RunningProgram::RunningProgram() : m_home(QDir::tempPath() + QStringLiteral("/tucklo-e2e-XXXXXX"))
{
    m_environment = QProcessEnvironment::systemEnvironment();
    const QString home = m_home.path();
    m_environment.insert(QStringLiteral("HOME"), home);
    // An XDG variable inherited from the caller would win over HOME, so replacing HOME alone could
    // still lead a child to the user's real folders.
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    m_environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    // An inherited platform such as offscreen would keep the windows off the X server, where
    // xdotool looks for them.
    m_environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_environment.remove(QStringLiteral("SESSION_MANAGER"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    // The XDG rules want a runtime folder that its owner alone can use, mode 0700.
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_process.setProcessEnvironment(m_environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

// The forked xclip has to be displaced first: copyWithXclip adds its own process to m_xclips, and
// the loop then kills that one too. m_home is the first member and so is removed last, after the
// processes have been stopped.
RunningProgram::~RunningProgram()
{
    // A forked xclip ends when another program takes the clipboard over.
    if (m_forkedXclipMayRun)
        copyWithXclip(QStringLiteral("text/plain"), "end of test");
    for (const auto &xclip : m_xclips) {
        xclip->kill();
        xclip->waitForFinished(5000);
    }
    if (m_offer.state() != QProcess::NotRunning) {
        m_offer.kill();
        m_offer.waitForFinished(5000);
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// The same QProcess serves each start, so a restart must come after waitForExit. Returning means
// the process exists, not that its window is up.
QProcess &RunningProgram::start()
{
    m_process.start(binary("tucklo"), {});
    EXPECT_TRUE(m_process.waitForStarted(10000));
    return m_process;
}

void RunningProgram::terminate()
{
    ::kill(pid_t(m_process.processId()), SIGTERM);
}

// Gives -1 both for a timeout and for death by a signal, so a result of 0 after terminate() shows
// that the program handled SIGTERM and left by itself.
int RunningProgram::waitForExit(int timeoutMs)
{
    if (!m_process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << "tucklo did not exit";
        return -1;
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

// A timeout or a command that cannot start is recorded as a failure, yet the call still returns
// what was read. Standard error is not part of the result.
QByteArray RunningProgram::run(const QString &program, const QStringList &arguments, int *exitCode) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        ADD_FAILURE() << program.toStdString() << " did not finish";
    }
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

// A failed call counts against the test at once, even inside a polling loop where a later call
// succeeds.
QByteArray RunningProgram::cli(const QStringList &arguments) const
{
    int exitCode = -1;
    const QByteArray output = run(binary("tucklo-cli"), arguments, &exitCode);
    EXPECT_EQ(exitCode, 0) << "tucklo-cli " << arguments.join(QLatin1Char(' ')).toStdString();
    return output;
}

// The exit code is not asked for, since xdotool also reports failure when no window matches, which
// is a normal answer here.
QStringList RunningProgram::visibleWindows(const QString &titlePattern) const
{
    const QString output = QString::fromUtf8(
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern}));
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString RunningProgram::waitForWindow(const QString &titlePattern, int timeoutMs) const
{
    QString found;
    waitUntil(
        [&] {
            const QStringList windows = visibleWindows(titlePattern);
            // value(0) gives an empty string for an empty list, so a timeout returns an empty id.
            found = windows.value(0);
            return !found.isEmpty();
        },
        timeoutMs);
    return found;
}

void RunningProgram::pressKey(const QString &windowId, const QString &key) const
{
    // --sync holds until the focus has moved; without it the key could land in the window focused
    // before.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId});
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
}

void RunningProgram::click(const QString &windowId, const QPoint &point, int button) const
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), windowId, QString::number(point.x()),
         QString::number(point.y()), QStringLiteral("click"), QString::number(button)});
}

// The condition is tried at least once, even with a timeout of 0, and once more after the
// deadline. processEvents also lets QProcess pass on buffered input, such as the data
// copyWithXclip has just written.
bool RunningProgram::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    return condition();
}

// Output that is no JSON array reads as an empty list.
QJsonArray RunningProgram::items() const
{
    return QJsonDocument::fromJson(cli({QStringLiteral("list"), QStringLiteral("--json")})).array();
}

// The last list comes back after a timeout too, so the caller has to check it again.
QJsonArray RunningProgram::waitForItems(const std::function<bool(const QJsonArray &)> &condition, int timeoutMs) const
{
    QJsonArray last;
    waitUntil(
        [&] {
            last = items();
            return condition(last);
        },
        timeoutMs);
    return last;
}

// The count must match exactly: waiting for 2 while the list holds 3 runs into the timeout and
// returns the 3 items.
QJsonArray RunningProgram::waitForCount(int count, int timeoutMs) const
{
    return waitForItems([count](const QJsonArray &list) { return list.size() == count; }, timeoutMs);
}

QJsonObject RunningProgram::itemWhere(const QJsonArray &items, const QString &field, const QJsonValue &value)
{
    for (const QJsonValue &item : items) {
        if (item.toObject().value(field) == value)
            return item.toObject();
    }
    return {};
}

void RunningProgram::setSetting(const QString &section, const QString &key, const QString &value) const
{
    cli({QStringLiteral("set"), section, key, value});
}

void RunningProgram::withoutHelpItem() const
{
    QDir().mkpath(settingsFolder());
    setSetting(QStringLiteral("General"), QStringLiteral("FAQAdded"), QStringLiteral("1"));
    setSetting(QStringLiteral("General Settings"), QStringLiteral("StartWizard"), QStringLiteral("0"));
}

void RunningProgram::copyWithXclip(const QString &type, const QByteArray &data)
{
    // In the foreground (-quiet) xclip stays the process that owns the clipboard, so the
    // program can name it; it ends by itself when the next copy takes the clipboard over.
    auto *xclip = new QProcess;
    // Stored before the start, so the destructor still finds the process if an assertion leaves
    // this method early.
    m_xclips.emplace_back(xclip);
    xclip->setProcessEnvironment(m_environment);
    xclip->start(QStringLiteral("xclip"),
                 {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                  QStringLiteral("-t"), type, QStringLiteral("-i")});
    ASSERT_TRUE(xclip->waitForStarted());
    xclip->write(data);
    // xclip reads its input to the end before it offers the data, so the channel must be closed.
    xclip->closeWriteChannel();
    // Reading the same type back until the bytes agree makes sure the clipboard has changed hands
    // before the test goes on.
    ASSERT_TRUE(waitUntil(
        [&] {
            return run(QStringLiteral("xclip"),
                       {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                        QStringLiteral("-t"), type})
                == data;
        },
        10000));
}

void RunningProgram::copyWithForkingXclip(const QByteArray &text)
{
    QProcess xclip;
    xclip.setProcessEnvironment(m_environment);
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    ASSERT_TRUE(xclip.waitForStarted());
    // Set before xclip gets its input, because the child it forks is no longer tied to this
    // QProcess and cannot be killed through it.
    m_forkedXclipMayRun = true;
    xclip.write(text);
    xclip.closeWriteChannel();
    ASSERT_TRUE(xclip.waitForFinished(10000)) << "xclip did not fork";
    ASSERT_TRUE(waitUntil(
        [&] {
            return run(QStringLiteral("xclip"),
                       {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")})
                == text;
        },
        10000));
}

void RunningProgram::copyWithXclip(const QImage &picture)
{
    const QByteArray png = TestPictures::encoded(picture);
    ASSERT_FALSE(png.isEmpty());
    copyWithXclip(QStringLiteral("image/png"), png);
}

void RunningProgram::offer(const QList<std::pair<QString, QByteArray>> &formats)
{
    // The earlier offer is stopped before its files, which have the same names, are written again.
    if (m_offer.state() != QProcess::NotRunning) {
        m_offer.kill();
        m_offer.waitForFinished(5000);
    }
    QStringList arguments;
    for (const auto &[type, bytes] : formats) {
        // Two arguments are added per format, so the files are named offer-0, offer-2, offer-4 and
        // so on.
        const QString path = home() + QStringLiteral("/offer-%1").arg(arguments.size());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        arguments << type << path;
    }
    m_offer.setProcessEnvironment(m_environment);
    m_offer.start(binary("tucklo_offer"), arguments);
    ASSERT_TRUE(m_offer.waitForStarted());
    // The first output of the tool is taken as the sign that the offer stands.
    ASSERT_TRUE(m_offer.waitForReadyRead(10000));
}
