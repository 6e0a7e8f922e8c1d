/*
 * Registers itself with the preview as the maker of its mail form and withdraws on destruction,
 * unless the preview has gone first.
 */
#include "MailFormHost.h"

#include "DesktopServices.h"
#include "HistorySession.h"
#include "online/mail/TfrmEmail.h"
#include "preview/PreviewPane.h"

MailFormHost::MailFormHost(Parts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_preview(&m_parts.preview)
{
    m_parts.preview.setMailFormFactory(this);
}

MailFormHost::~MailFormHost()
{
    if (m_preview)
        m_preview->setMailFormFactory(nullptr);
}

QWidget *MailFormHost::createMailForm(const QString &address)
{
    HistorySession &session = m_parts.session;
    // The lambda refers to the session itself and not to the local reference, so it stays valid
    // after this method returns, for as long as the session lives.
    TfrmEmail::Parts parts{session.settings(),
                           [&session] { return session.saveSettings(); },
                           session.notices(),
                           m_parts.services.prompter,
                           m_parts.mailSender(),
                           m_parts.openEmailSettings,
                           {}};
    return TfrmEmail::CreateEmail(std::move(parts), address,
                                  MailAccount::fromSettings(session.settings()).isComplete());
}
