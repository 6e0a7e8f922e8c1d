#include "ReportingApplication.h"

#include <QEvent>
#include <QMetaEnum>

ReportingApplication::ReportingApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject *receiver, QEvent *event)
{
    if (!m_handler)
        return QApplication::notify(receiver, event);
    // Taken before: the handler may have ended the receiver on its way out.
    const char *receiverClass = receiver ? receiver->metaObject()->className() : "nothing";
    const int eventType = event ? int(event->type()) : 0;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The message of an error may quote an item, a file name or a setting: the report
        // says which kind of error it was, never what it said.
        handle(CurrentExceptionTypeName(), receiverClass, eventType);
    }
    return false;
}

void ReportingApplication::handle(const QString &what, const char *receiverClass, int eventType)
{
    const char *eventName = QMetaEnum::fromType<QEvent::Type>().valueToKey(eventType);
    BugReport report;
    report.error =
        QStringLiteral("%1 escaped the handling of event %2 by %3")
            .arg(what, eventName ? QLatin1String(eventName) : QString::number(eventType), QLatin1String(receiverClass));
    report.backtrace = CurrentBacktrace();
    m_handler(report);
}
