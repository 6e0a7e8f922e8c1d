#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QImage;

// The real tucklo started on the test's X server with a private home folder, and the
// tools a user or script would use next to it: tucklo-cli, xdotool, signals.
class RunningProgram
{
public:
    RunningProgram();
    ~RunningProgram();

    QString home() const { return m_home.path(); }
    QString dataFolder() const { return home() + QStringLiteral("/.local/share/tucklo/"); }
    QString settingsFolder() const { return dataFolder() + QStringLiteral("QuillonSettings/"); }
    QProcessEnvironment environment() const { return m_environment; }

    // Starts another tucklo process on the same home; the first call starts the main one.
    QProcess &start();
    QProcess &process() { return m_process; }
    void terminate(); // SIGTERM, as the session's end would
    int waitForExit(int timeoutMs = 15000);

    // Runs tucklo-cli with the arguments; returns its standard output (fails the test on error).
    QByteArray cli(const QStringList &arguments) const;
    // Runs a command with the program's environment; returns its standard output.
    QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr) const;

    // X window ids of visible windows whose title matches the pattern.
    QStringList visibleWindows(const QString &titlePattern) const;
    // Waits until a visible window matches; returns its id or an empty string.
    QString waitForWindow(const QString &titlePattern, int timeoutMs = 15000) const;
    // Focuses the window and types the key into it.
    void pressKey(const QString &windowId, const QString &key) const;
    // Moves the pointer to a point inside the window and clicks the button there.
    void click(const QString &windowId, const QPoint &point, int button = 1) const;

    // The items as tucklo-cli lists them.
    QJsonArray items() const;
    // Waits until the item list satisfies the condition; returns the last list read.
    QJsonArray waitForItems(const std::function<bool(const QJsonArray &)> &condition, int timeoutMs = 15000) const;
    // Waits until the list holds this many items; returns the last list read.
    QJsonArray waitForCount(int count, int timeoutMs = 15000) const;
    // The first item in the list whose field has this value, or an empty object.
    static QJsonObject itemWhere(const QJsonArray &items, const QString &field, const QJsonValue &value);
    // Changes a setting through tucklo-cli (in the running program or in the file).
    void setSetting(const QString &section, const QString &key, const QString &value) const;
    // Before the start: the help item counts as added, so the history holds only what the
    // test puts in, and the welcome page stays closed, so the window shows the history.
    void withoutHelpItem() const;

    // xclip, as another program, takes the clipboard with one type.
    void copyWithXclip(const QString &type, const QByteArray &data);
    // `echo TEXT | xclip -selection clipboard`: xclip forks, and the process the X server
    // knows ends at once while its child keeps the clipboard.
    void copyWithForkingXclip(const QByteArray &text);
    // xclip takes the clipboard with the picture as "image/png".
    void copyWithXclip(const QImage &picture);
    // Another program offers several types at once (TYPE, bytes).
    void offer(const QList<std::pair<QString, QByteArray>> &formats);

    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 15000);

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QProcess m_offer;
    std::vector<std::unique_ptr<QProcess>> m_xclips;
    bool m_forkedXclipMayRun = false;
};
