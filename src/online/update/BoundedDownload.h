#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The bounds of one download: how long the server may stay silent (also while
// connecting), how long the whole download may take, and how large the body may be.
struct DownloadLimits
{
    int stallMs = 20000;
    int totalMs = 60000;
    qint64 maximumBytes = 4096;
};

// One GET whose body is written into a device as it arrives. Redirects are followed only
// within the same scheme, host and port. "An answer arrived" as the update check means
// it: the server answered, whatever its status code, and the whole body came within the
// bounds. No answer: refused, timed out, cut short, too large, or sent elsewhere.
class BoundedDownload : public QObject
{
    Q_OBJECT

public:
    BoundedDownload(QNetworkAccessManager &network, QObject *parent = nullptr);
    ~BoundedDownload() override;

    // Starts the GET; finished follows once, also for a failure.
    void start(const QUrl &url, QIODevice &body, const DownloadLimits &limits);
    void abort();
    bool isRunning() const { return m_reply != nullptr; }

signals:
    // answered: see above. failure: why there is no answer, for the log.
    void finished(bool answered, const QString &failure);

private:
    void readBody();
    void end(bool answered, const QString &failure);

    QNetworkAccessManager &m_network;
    QNetworkReply *m_reply = nullptr;
    QIODevice *m_body = nullptr;
    QTimer *m_total;
    qint64 m_maximumBytes = 0;
    qint64 m_received = 0;
    QString m_abortReason;
};
