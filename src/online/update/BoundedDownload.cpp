/*
 * Runs one GET at a time and copies its body in chunks into the caller's device. Whatever stops
 * the transfer, be it the total timer, the size bound, a write error or abort(), first records its
 * reason in m_abortReason and then aborts the reply. The reply's finished handler turns that
 * reason, or the network error, into the result, and end() resets the object and emits the signal.
 */
#include "BoundedDownload.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
// Errors that still mean the server answered: an error status with its body.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // A 404 or 503 falls in these two ranges; a lost connection or a refused redirect does not.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}
} // namespace

BoundedDownload::BoundedDownload(QNetworkAccessManager &network, QObject *parent)
    : QObject(parent), m_network(network), m_total(new QTimer(this))
{
    m_total->setSingleShot(true);
    connect(m_total, &QTimer::timeout, this, [this] {
        m_abortReason = QStringLiteral("the download took too long");
        if (m_reply)
            m_reply->abort();
    });
}

BoundedDownload::~BoundedDownload()
{
    // Disconnected first, so that abort() does not call back into an object that is being
    // destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void BoundedDownload::start(const QUrl &url, QIODevice &body, const DownloadLimits &limits)
{
    Q_ASSERT(!m_reply);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(limits.stallMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The device is borrowed: it must be open for writing and outlive the download.
    m_body = &body;
    m_maximumBytes = limits.maximumBytes;
    m_received = 0;
    m_abortReason.clear();
    m_reply = m_network.get(request);
    // Limits how much Qt holds in memory before readBody() takes it.
    m_reply->setReadBufferSize(64 * 1024);
    m_total->start(limits.totalMs);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // Ends an oversized download before its body is read. Without an announced length, the
        // count in readBody() is the bound.
        if (announced.isValid() && announced.toLongLong() > m_maximumBytes) {
            m_abortReason = QStringLiteral("the server announced a body larger than allowed");
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &BoundedDownload::readBody);
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        // Fetches bytes that arrived after the last readyRead; this may still set m_abortReason,
        // so the reason is looked at afterwards.
        if (m_abortReason.isEmpty())
            readBody();
        const QNetworkReply::NetworkError error = m_reply->error();
        // A status alone does not prove a whole answer: a 200 whose connection breaks midway has
        // one too, but its error is not an HTTP one.
        const bool statusArrived = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (!m_abortReason.isEmpty())
            end(false, m_abortReason);
        else if (error == QNetworkReply::OperationCanceledError)
            end(false, QStringLiteral("the download was cancelled"));
        else if (error == QNetworkReply::NoError || (statusArrived && isHttpStatusError(error)))
            end(true, QString());
        else
            end(false, m_reply->errorString());
    });
}

void BoundedDownload::abort()
{
    if (!m_reply)
        return;
    m_abortReason = QStringLiteral("the download was cancelled");
    m_reply->abort();
}

void BoundedDownload::readBody()
{
    // After an abort nothing more may reach the device.
    if (!m_reply || !m_abortReason.isEmpty())
        return;
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    if (m_received > m_maximumBytes) {
        m_abortReason = QStringLiteral("the body is larger than allowed");
        m_reply->abort();
        return;
    }
    if (m_body->write(chunk) != chunk.size()) {
        m_abortReason = QStringLiteral("the body could not be written: ") + m_body->errorString();
        m_reply->abort();
    }
}

void BoundedDownload::end(bool answered, const QString &failure)
{
    m_total->stop();
    // Cleared before the signal, so that a receiver can call start() again from its handler, as
    // UpdateCheck does.
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->disconnect(this);
    reply->deleteLater();
    emit finished(answered, failure);
}
