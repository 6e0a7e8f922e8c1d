/*
 * Downloads the translation list and the chosen translation files, one request at a time. fetch()
 * runs each request and hands its body, or nothing, to a callback; downloadNext() takes a name
 * from m_pending, saves the answer and calls itself again until the names run out or one fails.
 * m_reply marks the request under way and makes getList() and download() ignore calls made
 * meanwhile. Every finished download, good or bad, passes through finishDownload().
 */
#include "TranslationServer.h"

#include "BuildConfig.h"
#include "common/AtomicFile.h"
#include "common/Logging.h"
#include "common/TuckloError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// The limit is on time without progress, so a slow transfer that keeps moving is not cut off.
constexpr int TransferTimeoutMs = 20000;
}

QUrl TranslationServer::defaultBaseUrl()
{
    const QString fromEnvironment = qEnvironmentVariable("TUCKLO_SERVER_URL");
    // A variable that is set but empty counts as unset.
    return QUrl(fromEnvironment.isEmpty() ? QString::fromUtf8(BuildConfig::ServerUrl) : fromEnvironment);
}

std::optional<QString> TranslationServer::nameRefusal(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("empty name");
    if (name.contains(u'/') || name.contains(u'\\'))
        return QStringLiteral("name with a folder separator");
    if (name.contains(QStringLiteral("..")))
        return QStringLiteral("name with \"..\"");
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("name with a control character");
    }
    return std::nullopt;
}

TranslationServer::TranslationServer(QUrl baseUrl, QObject *parent)
    : QObject(parent), m_baseUrl(std::move(baseUrl)), m_network(new QNetworkAccessManager(this))
{
    // fetch() joins paths as plain text, so a base path "/files" must become "/files/" or the two
    // would run together.
    if (!m_baseUrl.path().endsWith(u'/'))
        m_baseUrl.setPath(m_baseUrl.path() + QLatin1Char('/'));
}

TranslationServer::~TranslationServer()
{
    if (m_reply) {
        // abort() emits finished at once; without disconnecting first, the handler would run on an
        // object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void TranslationServer::fetch(const QString &path, std::function<void(std::optional<QByteArray>)> onAnswer)
{
    // The path is put after the base address as it is, not resolved, so that nothing in a
    // listed name can lead elsewhere on the server.
    QNetworkRequest request(QUrl(m_baseUrl.toString() + path, QUrl::TolerantMode));
    request.setTransferTimeout(TransferTimeoutMs);
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        // The total is -1 while the server has not stated a length, so the bytes received are
        // checked as well. A body of exactly 1048576 bytes still passes.
        if (received > MaximumBodySize || total > MaximumBodySize) {
            qCWarning(lcSettings) << "A translation download was refused: its body is over" << MaximumBodySize
                                  << "bytes";
            // Must be set before abort(), which runs the finished handler before it returns.
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, onAnswer = std::move(onAnswer)] {
        // Cleared before onAnswer runs, because the callback may start the next request, and its
        // m_reply must not be overwritten afterwards.
        m_reply = nullptr;
        // The reply is still emitting its signal here, so deletion waits for the event loop.
        reply->deleteLater();
        // An answer of the server, whatever its status; a refused or broken connection,
        // a time-out or an oversized body is none.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
            && !reply->property("tooLarge").toBool() && reply->error() != QNetworkReply::OperationCanceledError;
        if (!answered) {
            qCWarning(lcSettings) << "The translation server gave no answer:" << reply->errorString();
            onAnswer(std::nullopt);
            return;
        }
        onAnswer(reply->readAll());
    });
}

void TranslationServer::getList()
{
    // An ignored call emits no signal of its own.
    if (isBusy())
        return;
    fetch(QStringLiteral("translations/translations.txt"), [this](std::optional<QByteArray> body) {
        if (!body) {
            emit noListArrived();
            return;
        }
        QString text = QString::fromUtf8(*body);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // "German\r\nFrench\r\n" has become "German\nFrench\n" here; without the chop, split()
        // would add an empty third name.
        if (text.endsWith(u'\n'))
            text.chop(1); // the last line's break opens no further line
        // An empty body gives an empty list, whereas a body of one lone line break gives a list
        // with one empty name.
        emit listArrived(text.isEmpty() && body->isEmpty() ? QStringList() : text.split(u'\n'));
    });
}

void TranslationServer::download(const QStringList &languages, const QString &settingsFolder)
{
    if (isBusy())
        return;
    m_pending = languages;
    m_settingsFolder = settingsFolder;
    m_skippedAny = false;
    downloadNext();
}

void TranslationServer::downloadNext()
{
    // Drops refused names from the front until one may be fetched; each drop makes the final
    // result false although the download goes on.
    while (!m_pending.isEmpty()) {
        const std::optional<QString> refusal = nameRefusal(m_pending.first());
        if (!refusal)
            break;
        qCWarning(lcSettings) << "A listed translation was not downloaded:" << *refusal;
        m_pending.removeFirst();
        m_skippedAny = true;
    }
    // Also reached straight from download() when no name is left to fetch, in which case
    // downloadFinished is emitted before download() returns.
    if (m_pending.isEmpty()) {
        finishDownload(!m_skippedAny);
        return;
    }
    // Taken off the list before the request, so the next round starts with the name after it.
    const QString language = m_pending.takeFirst();
    fetch(QStringLiteral("translations/") + language + QStringLiteral(".clf"),
          [this, language](std::optional<QByteArray> body) {
              if (!body) {
                  finishDownload(false);
                  return;
              }
              try {
                  writeFileAtomically(m_settingsFolder + language + QStringLiteral(".clf"), *body, FileAccess::AsUsual);
              } catch (const TuckloError &error) {
                  qCWarning(lcSettings) << "A downloaded translation could not be saved:" << error.message();
                  finishDownload(false, error.message());
                  return;
              }
              // Only a saved file leads on to the next name.
              downloadNext();
          });
}

void TranslationServer::finishDownload(bool everyLanguageFetched, const QString &failure)
{
    // Emptied before the signal, so that a slot which starts a new download at once does not lose
    // its names.
    m_pending.clear();
    emit downloadFinished(everyLanguageFetched, failure);
}
