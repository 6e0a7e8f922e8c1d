/*
 * Answers questions about running processes by reading the text files and links below /proc. A
 * process can end between any two reads, so the helpers return empty values instead of errors, and
 * executableName() takes an empty value as the cue to try its next source.
 */
#include "ProcProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString processFolder(qint64 pid)
{
    return QStringLiteral("/proc/%1/").arg(pid);
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString linkedExecutable(qint64 pid)
{
    // An unreadable link gives an empty target and so an empty name. "/usr/bin/app (deleted)" is
    // cut to "/usr/bin/app" and gives "app".
    QString target = QFile::symLinkTarget(processFolder(pid) + QStringLiteral("exe"));
    const QLatin1String deletedMark(" (deleted)");
    if (target.endsWith(deletedMark))
        target.chop(deletedMark.size());
    return fileNameOf(target);
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asks for up to 65536 bytes instead of going by the file size, which /proc reports as 0 for
    // such files.
    return file.read(64 * 1024);
}

QString firstCommandLineWord(qint64 pid)
{
    const QByteArray commandLine = readSmallFile(processFolder(pid) + QStringLiteral("cmdline"));
    // The kernel separates arguments with zero bytes: "/usr/bin/tool\0-v\0" gives "tool". Without
    // a zero byte the whole text is the word.
    const qsizetype end = commandLine.indexOf('\0');
    return fileNameOf(QFile::decodeName(end < 0 ? commandLine : commandLine.left(end)));
}

QString commandName(qint64 pid)
{
    return QString::fromUtf8(readSmallFile(processFolder(pid) + QStringLiteral("comm"))).trimmed();
}

} // namespace

namespace ProcProcesses {

QString executableName(qint64 pid)
{
    if (pid <= 0)
        return {};
    if (QString name = linkedExecutable(pid); !name.isEmpty())
        return name;
    if (QString name = firstCommandLineWord(pid); !name.isEmpty())
        return name;
    // Comes last because the kernel cuts this name to 15 characters; kernel threads, which have no
    // command line, end up here.
    return commandName(pid);
}

QList<qint64> processIds()
{
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isProcess = false;
        // Drops the other folders of /proc, such as "sys" and "self", whose names are not numbers.
        const qint64 pid = entry.toLongLong(&isProcess);
        if (isProcess)
            pids.append(pid);
    }
    return pids;
}

QStringList runningExecutableNames()
{
    QStringList names;
    for (const qint64 pid : processIds()) {
        if (const QString name = executableName(pid); !name.isEmpty())
            names.append(name);
    }
    return names;
}

QSet<quint32> socketInodes(qint64 pid)
{
    QSet<quint32> inodes;
    if (pid <= 0)
        return inodes;
    const QString folder = processFolder(pid) + QStringLiteral("fd/");
    // QDir::System is needed because the link of a socket points at no existing file, and QDir
    // lists such broken links only with this filter.
    const QStringList descriptors = QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot);
    const QLatin1String socketMark("socket:[");
    for (const QString &descriptor : descriptors) {
        // The link's text, not a path: "socket:[12345]".
        const QString target = QFile::symLinkTarget(folder + descriptor);
        // Qt may put the folder in front of the link's text, as in "/proc/42/fd/socket:[12345]",
        // so the mark is sought anywhere in it.
        const qsizetype at = target.indexOf(socketMark);
        if (at < 0 || !target.endsWith(QLatin1Char(']')))
            continue;
        bool isNumber = false;
        // Past the mark "12345]" remains; chopping the bracket leaves the number.
        const quint32 inode = target.mid(at + socketMark.size()).chopped(1).toUInt(&isNumber);
        if (isNumber)
            inodes.insert(inode);
    }
    return inodes;
}

} // namespace ProcProcesses
