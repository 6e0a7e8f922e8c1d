#pragma once

class QGuiApplication;
class TerminationSignals;
class TfrmMain;

// How the end of the desktop session reaches the main window. The session manager's
// commit-data request also comes for checkpoints and for logouts that are cancelled
// afterwards, so it only saves; the window closes (committing, saving) when the program
// is really to end: the application quits because the session ended, or a termination
// signal (SIGTERM, SIGINT, SIGHUP) arrives.
void ConnectSessionEnd(QGuiApplication &application, TerminationSignals &termination, TfrmMain &window);
