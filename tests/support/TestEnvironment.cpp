/*
 * Gives a test process a throwaway home, and file helpers that throw when a file can't be opened.
 * One temporary folder, made on first use, backs both isolateHome() and homeFolder(); the
 * environment variables point into it, so isolateHome() has to run before code that reads them.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace TestEnvironment {

namespace {
QTemporaryDir &privateHome()
{
    // As a function static, the folder is the same for each caller and is removed at normal exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tucklo-test-XXXXXX"));
    return dir;
}
} // namespace

void isolateHome()
{
    const QString home = privateHome().path();
    const auto set = [&](const char *name, const QString &sub) {
        const QString path = home + sub;
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    };
    set("HOME", QString());
    set("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    set("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    set("XDG_CACHE_HOME", QStringLiteral("/.cache"));
    set("XDG_STATE_HOME", QStringLiteral("/.local/state"));
    set("XDG_RUNTIME_DIR", QStringLiteral("/runtime"));
    // The XDG rules want the runtime folder open to its owner alone; set() has to create it first.
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString homeFolder()
{
    return privateHome().path();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << root.relativeFilePath(it.next());
    // Directory order depends on the file system; sorting lets tests compare whole lists.
    entries.sort();
    return entries;
}

} // namespace TestEnvironment
