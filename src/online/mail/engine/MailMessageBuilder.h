#pragma once

#include "online/mail/MailSending.h"

#include <memory>

namespace vmime {
class message;
}

// The MIME message for `message`: the sender, recipients and subject in UTF-8 (encoded words
// where they leave ASCII), the text as a quoted-printable UTF-8 part, and the attachment, when
// its file exists, as a Base64 part named after the file. The attachment is read while the
// message is written out, not here.
std::shared_ptr<vmime::message> BuildMailMessage(const MailMessage &message);

// The address between "<" and ">" of a "Name <address>" text; the whole text, trimmed, without
// brackets.
QString MailAddressPart(const QString &senderText);

// Header text as one line: line breaks and other control characters become blanks, so that no
// text can start a header of its own.
QString SingleHeaderLine(const QString &text);
