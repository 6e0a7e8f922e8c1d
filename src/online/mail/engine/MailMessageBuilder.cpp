/*
 * Turns a MailMessage into a vmime message tree: header fields first, then the text part and, when
 * its file opens, the attachment part. Header text taken from the mail passes through utf8() and
 * so through SingleHeaderLine, while the body takes its own path through bodyBytes, which keeps
 * its line breaks. BuildMailMessage drives the helpers and decides on the attachment before it
 * names the kind of multipart. The attachment part holds an open stream that is consumed when the
 * message is generated, so its file should not change before then.
 */
#include "MailMessageBuilder.h"

#include "common/Logging.h"

#include <QFileInfo>
#include <QUuid>

#include <vmime/contentDispositionField.hpp>
#include <vmime/contentTypeField.hpp>
#include <vmime/vmime.hpp>

#include <fstream>

namespace {

// For header values only: body text sent through here would lose its line breaks.
std::string utf8(const QString &text)
{
    return SingleHeaderLine(text).toStdString();
}

// One UTF-8 word: encoded as a whole when it leaves ASCII, so that the blanks between its
// words survive (blanks between two encoded words do not count).
vmime::text encodedText(const QString &text)
{
    return vmime::text(vmime::word(utf8(text), vmime::charsets::UTF_8));
}

vmime::mailbox senderMailbox(const QString &senderText)
{
    const QString address = MailAddressPart(senderText);
    const qsizetype open = senderText.lastIndexOf(QLatin1Char('<'));
    const QString name = open > 0 ? senderText.left(open).trimmed() : QString();
    return vmime::mailbox(encodedText(name), vmime::emailAddress(utf8(address)));
}

// Each line followed by a line break, as UTF-8 behind a byte-order mark.
std::string bodyBytes(const QString &text)
{
    QString normalised = text;
    // The pair goes first: were lone carriage returns replaced before it, each "\r\n" would become
    // two line breaks and add a blank line.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // A final line break leaves an empty last element. Dropping it makes "a" and "a\n" both come
    // out as "a\r\n"; an empty text yields the byte-order mark alone.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : std::as_const(lines))
        bytes += line.toUtf8() + "\r\n";
    return bytes.toStdString();
}

// The handler receives plain UTF-8 bytes; vmime applies the quoted-printable encoding on
// generation. The charset named here has to agree with what bodyBytes produces.
std::shared_ptr<vmime::bodyPart> textPart(const QString &text)
{
    auto part = vmime::make_shared<vmime::bodyPart>();
    auto header = part->getHeader();
    auto contentType = vmime::dynamicCast<vmime::contentTypeField>(header->ContentType());
    contentType->setValue(vmime::mediaType(vmime::mediaTypes::TEXT, vmime::mediaTypes::TEXT_PLAIN));
    contentType->setCharset(vmime::charset(vmime::charsets::UTF_8));
    header->ContentDescription()->setValue(vmime::text("plain text"));
    header->ContentDisposition()->setValue(vmime::contentDisposition(vmime::contentDispositionTypes::INLINE));
    header->ContentTransferEncoding()->setValue(vmime::encoding(vmime::encodingTypes::QUOTED_PRINTABLE));
    part->getBody()->setContents(vmime::make_shared<vmime::stringContentHandler>(bodyBytes(text)));
    return part;
}

// Returns null when the file cannot be opened, which the caller takes as "no attachment".
std::shared_ptr<vmime::bodyPart> attachmentPart(const QFileInfo &file)
{
    // Opened now rather than on generation, so that a failure is known while the multipart type
    // can still be chosen.
    auto stream =
        std::make_unique<std::ifstream>(QFile::encodeName(file.absoluteFilePath()).toStdString(), std::ios::binary);
    if (!stream->is_open())
        return nullptr;
    const vmime::word name(utf8(file.fileName()), vmime::charsets::UTF_8);

    auto part = vmime::make_shared<vmime::bodyPart>();
    auto header = part->getHeader();
    auto contentType = vmime::dynamicCast<vmime::contentTypeField>(header->ContentType());
    contentType->setValue(
        vmime::mediaType(vmime::mediaTypes::APPLICATION, vmime::mediaTypes::APPLICATION_OCTET_STREAM));
    contentType->appendParameter(vmime::make_shared<vmime::parameter>("name", name));
    auto disposition = vmime::dynamicCast<vmime::contentDispositionField>(header->ContentDisposition());
    disposition->setValue(vmime::contentDisposition(vmime::contentDispositionTypes::ATTACHMENT));
    disposition->setFilename(name);
    header->ContentTransferEncoding()->setValue(vmime::encoding(vmime::encodingTypes::BASE64));
    // The adapter takes over the released stream and deletes it (true), so the file stays open as
    // long as the part's contents live.
    auto input = vmime::make_shared<vmime::utility::inputStreamPointerAdapter>(stream.release(), true);
    part->getBody()->setContents(vmime::make_shared<vmime::streamContentHandler>(input, size_t(file.size())));
    return part;
}

} // namespace

// Replaces one character by one blank, so the length stays the same: "Hi\r\nBcc: x" becomes "Hi
// Bcc: x", still a single subject line.
QString SingleHeaderLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return line;
}

QString MailAddressPart(const QString &senderText)
{
    const qsizetype open = senderText.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = senderText.indexOf(QLatin1Char('>'), open + 1);
    if (open < 0 || close < 0)
        return senderText.trimmed();
    return senderText.mid(open + 1, close - open - 1).trimmed();
}

std::shared_ptr<vmime::message> BuildMailMessage(const MailMessage &message)
{
    auto mail = vmime::make_shared<vmime::message>();
    auto header = mail->getHeader();

    const vmime::mailbox sender = senderMailbox(message.senderText);
    header->Subject()->setValue(encodedText(message.subject));
    header->From()->setValue(sender);
    vmime::addressList recipients;
    for (const QString &recipient : message.recipients)
        recipients.appendAddress(vmime::make_shared<vmime::mailbox>(vmime::emailAddress(utf8(recipient.trimmed()))));
    header->To()->setValue(recipients);
    header->MessageId()->setValue(vmime::messageId(utf8(QUuid::createUuid().toString(QUuid::WithBraces)), ""));
    header->ReplyTo()->setValue(sender);
    const QString senderAddress = MailAddressPart(message.senderText);
    const qsizetype at = senderAddress.lastIndexOf(QLatin1Char('@'));
    header->ReturnPath()->setValue(
        vmime::path(utf8(senderAddress.left(at)), utf8(at < 0 ? QString() : senderAddress.mid(at + 1))));
    header->getField("X-Mailer")->setValue(vmime::text("Tucklo"));
    header->getField("X-Priority")->setValue(vmime::text("3 (Normal)"));
    header->Date()->setValue(vmime::datetime::now());
    header->MimeVersion()->setValue(std::string("1.0"));

    std::shared_ptr<vmime::bodyPart> attachment;
    if (!message.attachmentPath.isEmpty()) {
        const QFileInfo file(message.attachmentPath);
        // A missing file or a folder is passed over without a warning; the warning is for a file
        // that exists but does not open.
        if (file.isFile()) {
            attachment = attachmentPart(file);
            if (!attachment)
                qCWarning(lcOnline) << "The mail's attachment could not be opened; the mail goes without it";
        }
    }
    header->ContentType()->setValue(
        vmime::mediaType(vmime::mediaTypes::MULTIPART,
                         attachment ? vmime::mediaTypes::MULTIPART_MIXED : vmime::mediaTypes::MULTIPART_ALTERNATIVE));
    // The text goes in first, ahead of the attachment.
    mail->getBody()->appendPart(textPart(message.body));
    if (attachment)
        mail->getBody()->appendPart(attachment);
    return mail;
}
