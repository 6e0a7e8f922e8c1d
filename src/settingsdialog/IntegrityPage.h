#pragma once

#include "SettingsPage.h"

// "Integrity": the version check at start-up and the data check. The checks themselves are
// not offered yet; their buttons stay disabled.
class IntegrityPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit IntegrityPage(QWidget *parent = nullptr);
};
