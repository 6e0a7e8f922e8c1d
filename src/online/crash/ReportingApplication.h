#pragma once

#include "BugReport.h"

#include <QApplication>

#include <functional>

// The program's application object: an error that escapes an event handler (a slot, a
// timer, a paint, a key press) ends at the error handler instead of ending the program.
// The event is then taken as not handled and the event loop goes on.
class ReportingApplication : public QApplication
{
    Q_OBJECT

public:
    ReportingApplication(int &argc, char **argv);

    // Without a handler an escaping error goes on up, as in a plain application.
    void setErrorHandler(std::function<void(const BugReport &)> handler) { m_handler = std::move(handler); }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void handle(const QString &what, const char *receiverClass, int eventType);

    std::function<void(const BugReport &)> m_handler;
};
