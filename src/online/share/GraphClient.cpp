/*
 * Sends GET and POST requests through one QNetworkAccessManager and hands each outcome to a
 * callback. The three request methods differ in what they build; all of them end in follow(),
 * which bounds the size of the answer, calls done and releases the reply. The event loop must run
 * for an answer to arrive.
 */
#include "GraphClient.h"

#include "common/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// A quoted header parameter: quotes and line breaks would end it early.
QByteArray quotedParameter(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // The backslash goes first, or those added before quotes would be doubled: a"b becomes a\"b.
    bytes.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return '"' + bytes + '"';
}

} // namespace

GraphClient::GraphClient(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

void GraphClient::get(const QUrl &url, Done done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    follow(m_network->get(request), std::move(done));
}

void GraphClient::postForm(const QUrl &url, const QByteArray &body, Done done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    follow(m_network->post(request, body), std::move(done));
}

bool GraphClient::postFile(const QUrl &url, const QString &partName, const QString &path, Done done)
{
    // The unique_ptr frees the file on the early return; later the multipart owns it.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qCWarning(lcOnline) << "A picture to share could not be opened:" << file->errorString();
        return false;
    }
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   "form-data; name=" + quotedParameter(partName)
                       + "; filename=" + quotedParameter(QFileInfo(path).fileName()));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QMimeDatabase().mimeTypeForFile(path).name());
    part.setBodyDevice(file.get());
    // setBodyDevice takes no ownership, and the file is read while the upload runs, so it must
    // live as long as the multipart.
    file.release()->setParent(multipart);
    multipart->append(part);

    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_network->post(request, multipart);
    // The multipart now goes with the reply, which follow() deletes once it has finished.
    multipart->setParent(reply);
    follow(reply, std::move(done));
    return true;
}

void GraphClient::follow(QNetworkReply *reply, Done done)
{
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64) {
        // Exactly 1048576 bytes still pass. The flag is set before abort(), because abort() emits
        // finished and that handler reads it.
        if (received > MaxAnswerBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    // With this as the context, a client destroyed first takes the connection with it and done is
    // not called.
    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, done = std::move(done)] {
        reply->deleteLater();
        // An error status such as 400 also sets this attribute, so the service's error text
        // reaches done.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (*tooLarge) {
            qCWarning(lcOnline) << "The sharing service's answer passed" << MaxAnswerBytes << "bytes; it was dropped";
            done(std::nullopt);
        } else if (!status.isValid()) {
            qCWarning(lcOnline) << "The sharing service did not answer:" << reply->error();
            done(std::nullopt);
        } else {
            done(reply->readAll());
        }
    });
}
