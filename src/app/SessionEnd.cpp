/*
 * Connects three endings to the main window: a commit-data request saves and leaves it open, while
 * aboutToQuit and a termination signal close it; the window is the receiver, so the connections
 * end with it.
 */
#include "SessionEnd.h"

#include "TerminationSignals.h"
#include "TfrmMain.h"

#include <QGuiApplication>
#include <QSessionManager>

void ConnectSessionEnd(QGuiApplication &application, TerminationSignals &termination, TfrmMain &window)
{
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.commitSessionData(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &window, &TfrmMain::closeForSessionEnd);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, &TfrmMain::closeForSessionEnd);
}
