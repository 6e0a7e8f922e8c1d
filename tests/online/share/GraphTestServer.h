/*
 * Collects the bytes of each connection until they form a complete HTTP request, then logs that
 * request and sends one reply before closing. The path runs from the readyRead handler through
 * parse(), which yields nothing while data is still missing, to answer(), which appends to
 * requests and asks answerFor for the reply. Tests steer it by replacing answerFor and inspect it
 * through requests. It has no thread of its own, so it answers only while the event loop runs.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

// An HTTP server on the loopback interface that plays the sharing service: it keeps every
// request whole (request line, headers, body as sent) and answers each one as the test
// says, by default with a post's id.
class GraphTestServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Takes the first header that matches, whatever its letter case; a missing one gives an
        // empty value, which parse() reads as length 0.
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            }
            return {};
        }
        QByteArray path() const { return target.left(target.indexOf('?')); }
    };
    struct Answer
    {
        QByteArray status = "200 OK";
        // Each header line brings its own CRLF, because answer() writes Content-Length straight
        // after this text.
        QByteArray headers = "Content-Type: application/json\r\n";
        QByteArray body = R"({"id":"100_200"})";
    };

    GraphTestServer()
    {
        // With no port given the system picks a free one, so addresses have to come from url().
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // A request may arrive in several pieces, so the bytes must outlast a single
                // readyRead; the buffer is freed with its socket.
                auto *buffer = new QByteArray;
                connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    if (const std::optional<Request> request = parse(*buffer))
                        answer(socket, *request);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    QList<Request> requests;
    std::function<Answer(const Request &)> answerFor = [](const Request &) { return Answer{}; };

private:
    // A whole request, once its headers and as many body bytes as they announce are in.
    static std::optional<Request> parse(const QByteArray &bytes)
    {
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return std::nullopt;
        // Splitting at the line feed leaves a carriage return on each line, which the trimming
        // below removes.
        QList<QByteArray> lines = bytes.left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.takeFirst().trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (const QByteArray &line : lines) {
            const qsizetype colon = line.indexOf(':');
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        const qsizetype length = request.header("Content-Length").toLongLong();
        // With the blank line found at 50 and a Content-Length of 10, the request is whole at 64
        // bytes: 50 + 4 + 10.
        if (bytes.size() - headEnd - 4 < length)
            return std::nullopt;
        request.body = bytes.mid(headEnd + 4, length);
        return request;
    }

    void answer(QTcpSocket *socket, const Request &request)
    {
        // Logged before the reply is made, so a test can see a request whose answer has not yet
        // reached the client.
        requests.append(request);
        const Answer answer = answerFor(request);
        socket->write("HTTP/1.1 " + answer.status + "\r\nConnection: close\r\n" + answer.headers
                      + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body);
        // Qt sends what is still queued before it closes the connection.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};
