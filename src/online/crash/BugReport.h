#pragma once

#include <QString>

#include <exception>

// What a bug report tells the developers. It never carries an item's contents, a setting's
// value or a secret: only the program's version and platform, a description of the error
// made by the program itself, and where in the program it happened.
struct BugReport
{
    QString error;     // for example "std::runtime_error escaped an event handler of QTimer"
    QString backtrace; // one frame a line
    QString version = ProgramVersionText();

    // The program's version followed by the processor architecture it was built for:
    // "2.4.0 x86_64".
    static QString ProgramVersionText();
};

// The text saved or attached as "bugreport.txt": the header fields, then the error and
// the backtrace.
QString BugReportText(const BugReport &report, const QString &email);

// The frames of the calling thread's stack, one a line, without the frames of this function.
QString CurrentBacktrace();

// The type of the exception being handled (call it inside a catch block), readable:
// "std::runtime_error". An exception's message may quote anything the program handled,
// items included, so reports name the type only.
QString CurrentExceptionTypeName();
