#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The requests of the sharing service, sent without blocking. Each one ends with the
// answer's body, whatever its HTTP status, or with nothing when no answer came: no
// connection, a time-out, or an answer past the size bound. Those are logged, never with
// the address (it carries the token).
class GraphClient : public QObject
{
    Q_OBJECT

public:
    using Answer = std::optional<QByteArray>;
    using Done = std::function<void(const Answer &)>;

    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr qint64 MaxAnswerBytes = 1024 * 1024;

    explicit GraphClient(QObject *parent = nullptr);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    void get(const QUrl &url, Done done);
    // A form post (application/x-www-form-urlencoded) of the body as it is.
    void postForm(const QUrl &url, const QByteArray &body, Done done);
    // A multipart/form-data post of one file part named partName, with the file's own name.
    // False, with nothing sent, when the file cannot be opened.
    bool postFile(const QUrl &url, const QString &partName, const QString &path, Done done);

private:
    void follow(QNetworkReply *reply, Done done);

    QNetworkAccessManager *m_network;
    int m_timeoutMs = DefaultTimeoutMs;
};
