#pragma once

#include "preview/MailFormFactory.h"

#include <QObject>
#include <QPointer>

#include <functional>

class HistorySession;
class MailSender;
class PreviewPane;
struct DesktopServices;

// Gives the main preview its e-mail form for address items, sending through the program's
// mail sender and telling the outcome on the main window's status line.
class MailFormHost : public QObject, public MailFormFactory
{
    Q_OBJECT

public:
    struct Parts
    {
        HistorySession &session;
        const DesktopServices &services;
        PreviewPane &preview;
        std::function<MailSender &()> mailSender;
        // Shows the settings dialog modally on its "Email/Facebook" page.
        std::function<void()> openEmailSettings;
    };

    explicit MailFormHost(Parts parts, QObject *parent = nullptr);
    ~MailFormHost() override;

    QWidget *createMailForm(const QString &address) override;

private:
    Parts m_parts;
    QPointer<PreviewPane> m_preview; // the window may free the preview first
};
