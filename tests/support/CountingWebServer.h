#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>

// A web server on the loopback interface that answers every path with a small page and
// notes which paths were asked for (a browser's own favicon question aside), so that a
// test can tell whether a request left the program. A test may answer paths its own way.
class CountingWebServer : public QObject
{
public:
    // What a path answers: the headers that describe the body, the body, and how long the
    // answer waits.
    struct Answer
    {
        QByteArray contentHeaders = "Content-Type: text/html; charset=utf-8\r\n";
        QByteArray body = "<html><head><title>site</title></head><body><p>Site text</p></body></html>";
        int delayMs = 0;
        QByteArray status = "200 OK";
    };

    CountingWebServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    QStringList requested; // the paths asked for, in order
    std::function<Answer(const QByteArray &path)> answerFor = [](const QByteArray &) { return Answer{}; };

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray path = socket->readAll().split(' ').value(1);
        if (path != "/favicon.ico")
            requested << QString::fromUtf8(path);
        const Answer answer = answerFor(path);
        const QByteArray reply = "HTTP/1.1 " + answer.status + "\r\nConnection: close\r\n" + answer.contentHeaders
            + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body;
        QTimer::singleShot(answer.delayMs, socket, [socket, reply] {
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
};
