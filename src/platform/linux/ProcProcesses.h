#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Running processes as /proc shows them.
namespace ProcProcesses {

// File name of the executable of a process: the target of /proc/PID/exe (without the
// " (deleted)" mark of a replaced executable); for a process of another user, whose link
// cannot be read, the file name of its first command-line word, else its command name.
// Empty when the process is gone.
QString executableName(qint64 pid);

// executableName of every running process whose name is known, in /proc's order.
QStringList runningExecutableNames();

// Ids of every running process, in /proc's order.
QList<qint64> processIds();

// Inodes of the sockets a process holds open; empty when the process is gone or belongs
// to another user (its descriptors cannot be read).
QSet<quint32> socketInodes(qint64 pid);

} // namespace ProcProcesses
