#pragma once

#include "settings/SettingsKeys.h"

namespace MailSettings {

using namespace Qt::Literals::StringLiterals;

// The SHA-256 fingerprint (hex) of the one mail server certificate the user accepted
// without an authority vouching for it.
inline constexpr StringSetting TrustedCertificate{SettingSections::Email, "TrustedCertificate"_L1, ""_L1};

} // namespace MailSettings
