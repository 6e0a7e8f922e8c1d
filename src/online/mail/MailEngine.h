#pragma once

#include "SmtpMailSender.h"

// What the program and its mail module agree on. The module holds all that needs the mail
// library, which brings its own TLS and authentication libraries: the program links none of
// them and loads them with the module at the first mail. Both come from the same build; a
// change to these types renames the entry point, so that a module of another build is
// refused instead of called wrongly.
namespace MailEngine {

inline constexpr const char *FileName = "tucklo-mail.so";
inline constexpr const char *EntryPoint = "tucklo_mail_exchange_v1";

// The whole exchange with the account's server, on the calling thread.
using Exchange = MailOutcome (*)(const MailAccount &account, const MailMessage &message,
                                 const SmtpMailSender::Options &options);

} // namespace MailEngine
