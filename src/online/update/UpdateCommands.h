#pragma once

#include "UpdateCheck.h"

#include <QObject>

#include <functional>

// The three ways the user reaches the update: the check at start-up, the main menu's
// "Update" and the settings dialog's "Check Version". Each asks the server, asks the user
// where the program asks, and reports with closeForUpdate when the update copy runs and
// the program must close without its exit question.
class UpdateCommands : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        UpdateCheck::Setup check;
        std::function<void(const QString &)> showStatus; // the main window's status line
        std::function<bool()> isConnected;
    };

    explicit UpdateCommands(Parts parts, QObject *parent = nullptr);

    // The first activation's check, when the setting asks for it.
    void checkAtStartup(bool wanted);
    // "Update": restoreWindow brings a minimised main window back before the download.
    void checkFromMenu(const std::function<void()> &restoreWindow);
    // "Check Version": downloads at once without asking; done follows with the outcome.
    void checkFromDialog(const std::function<void(bool)> &done);
    bool isConnected() const { return m_parts.isConnected(); }
    bool isRunning() const { return m_check.isRunning(); }

signals:
    void closeForUpdate();

private:
    void run(UpdateCheck::Mode mode, std::function<void(bool)> then);
    void askAndDownload(std::function<void()> beforeDownload, std::function<void()> afterwards);
    QString downloadingText() const;

    Parts m_parts;
    UpdateCheck m_check;
};
