#pragma once

#include "ReleaseVerifier.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

class Prompter;

// The update copy: the new release, started as "acu" in the program folder by the program
// it replaces. It waits until that program has ended, verifies "newversion" again, renames
// it over the program file (a rename: at every moment the folder holds a program that
// starts), starts the new program and removes itself. It touches nothing else: no data
// folder, settings, clipboard, tray or hot key.
class UpdateCopy : public QObject
{
    Q_OBJECT

public:
    static constexpr int TickMs = 500;
    static constexpr int MaximumAttempts = 4;

    struct Setup
    {
        QString programFolder; // ends with "/"
        QString programName;   // the file replaced
        qint64 waitForPid = 0; // the program being replaced; 0: none to wait for
        ReleaseVerifier verifier;
        Prompter *prompter;
    };

    // Whether the running executable is the update copy.
    static bool isRunningAsUpdateCopy();
    // What the replaced program passed: "--replace NAME --after PID". A name that is not a
    // plain file name is refused in favour of the program's own.
    static Setup fromArguments(const QStringList &arguments, const QString &programFolder, ReleaseVerifier verifier,
                               Prompter &prompter);
    // The whole update copy's run in an application already made; the process's exit code.
    static int run(const QStringList &arguments, ReleaseVerifier verifier, Prompter &prompter);

    explicit UpdateCopy(Setup setup, QObject *parent = nullptr);

    void start();
    int attempts() const { return m_attempts; }

signals:
    // replaced: the new program is in place and was started.
    void finished(bool replaced);

private:
    void tick();
    // Why the program file cannot be replaced now, or empty once it has been.
    QString replaceProgram();
    void end(bool replaced);

    Setup m_setup;
    QTimer m_timer;
    int m_attempts = 0;
};
