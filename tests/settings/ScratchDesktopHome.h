#pragma once

#include "support/QtPrinting.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

// A home folder of the test's own: HOME, the XDG folders and PATH point into a scratch
// folder while the test runs and are restored afterwards.
class ScratchDesktopHome : public ::testing::Test
{
protected:
    ScratchDesktopHome()
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH"})
            m_saved.append({name, qgetenv(name)});
        QDir().mkpath(path("home"));
        qputenv("HOME", path("home").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("home/.config").toUtf8());
        qputenv("XDG_DATA_HOME", path("home/.local/share").toUtf8());
        qputenv("XDG_DATA_DIRS", path("usr/share").toUtf8());
        // Programs the code may call (gio) come from here first.
        QDir().mkpath(path("bin"));
        qputenv("PATH", (path("bin") + QStringLiteral(":/usr/bin:/bin")).toUtf8());
    }
    ~ScratchDesktopHome() override
    {
        for (const auto &[name, value] : m_saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    QString path(const QString &relative) const { return m_root.path() + u'/' + relative; }
    QString home() const { return path(QStringLiteral("home")); }
    void write(const QString &relative, const QByteArray &bytes) const
    {
        TestEnvironment::writeFile(path(relative), bytes);
    }

    // What desktop-file-validate says against a desktop entry; empty when it accepts the
    // file or is not installed.
    static QString validatorComplaints(const QString &file)
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            return {};
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(validator, {file});
        if (!process.waitForFinished(10000))
            return QStringLiteral("desktop-file-validate did not finish");
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
        return process.exitCode() == 0 ? QString() : output;
    }

private:
    QTemporaryDir m_root;
    QList<std::pair<const char *, QByteArray>> m_saved;
};
