#pragma once

#include "SettingsPage.h"

class QLabel;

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
