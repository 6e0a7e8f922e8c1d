#pragma once

#include "BugReport.h"

#include <QString>

#include <optional>

class CrashReporter;

// A fatal signal (segmentation fault, abort, bus error, arithmetic fault, illegal
// instruction) leaves a short report in a file before the program ends as it would have:
// the signal, the version and platform, and the backtrace of the thread that failed. The
// next start offers to send it.
namespace FatalSignalReport {

// "${XDG_STATE_HOME:-~/.local/state}/tucklo/crash-report.txt"
QString defaultPath();

// Installs the handler for the fatal signals, writing to path (its folder is made now).
// The handler runs on a stack of its own, so that an overflowing stack is reported too.
// False when the handler cannot be installed.
bool install(const QString &path);

// Takes the report a fatal signal left at path, if there is one: it is read and removed, so
// that it is offered once. The error names the signal; the version is the one that failed.
std::optional<BugReport> takePending(const QString &path);

// At start-up: hands the report a fatal signal left at path to the reporter, which asks
// whether to send it. Sent or not, it is not offered again.
void offerPending(const QString &path, CrashReporter &reporter);

} // namespace FatalSignalReport
