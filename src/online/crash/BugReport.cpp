/*
 * Gathers the pieces of a bug report and joins them into plain text. The stack comes from the C
 * library and the exception's type from the C++ runtime.
 */
#include "BugReport.h"

#include "BuildConfig.h"

#include <QStringList>
#include <QSysInfo>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

QString BugReport::ProgramVersionText()
{
    return QLatin1String(BuildConfig::Version) + QLatin1Char(' ') + QSysInfo::buildCpuArchitecture();
}

QString BugReportText(const BugReport &report, const QString &email)
{
    QStringList lines;
    lines << QStringLiteral("application version: ") + report.version;
    lines << QStringLiteral("Email: ") + email;
    lines << QStringLiteral("error: ") + report.error;
    lines << QStringLiteral("backtrace:");
    lines << report.backtrace.trimmed();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString CurrentBacktrace()
{
    // At most 64 frames are kept; in a deeper stack the outermost calls are missing.
    void *frames[64];
    const int count = backtrace(frames, 64);
    // The pointers and their strings share one allocated block, so a single free releases them
    // all.
    const std::unique_ptr<char *, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols)
        return QString();
    QStringList lines;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i)
        lines << QString::fromLocal8Bit(symbols.get()[i]);
    return lines.join(QLatin1Char('\n'));
}

QString CurrentExceptionTypeName()
{
    // Null when no exception is being handled.
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("unknown exception");
    int status = 0;
    // The demangled name is allocated with malloc, hence free. If demangling fails, the raw name
    // is used, such as "St13runtime_error".
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && readable ? readable.get() : type->name());
}
