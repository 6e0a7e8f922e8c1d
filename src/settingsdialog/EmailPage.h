#pragma once

#include "SettingsPage.h"

class QLabel;

// The line that tells where TLS comes from: the system's library with its version, or the
// package that brings it. Nothing is downloaded for it.
QString TlsSupportText(bool available, const QString &libraryVersion);

// "Email/Facebook": the account used for sending items by e-mail.
class EmailPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit EmailPage(QWidget *parent = nullptr);

    void load(const SettingsStore &settings) override;

private:
    QLabel *m_tokenExpiry;
};
