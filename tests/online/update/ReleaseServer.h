/*
 * Gives out prepared replies by path and can misbehave on purpose while doing so. Tests fill
 * m_answers through set() or setBody(); a connection's first data leads to answer(), which logs
 * the path, looks up the reply, writes the head and lets the behaviour decide about the body and
 * the closing. Each connection gets at most one reply. The server works on the test's own event
 * loop, so a blocking wait in the test would stall it.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A vendor's server on 127.0.0.1 for the update: each path answers as the test sets it,
// including the ways a server goes wrong (silence, a cut-off body, a huge body, a redirect).
// Unknown paths answer 404 with an HTML page.
class ReleaseServer : public QObject
{
public:
    // Hang and EndlessBody leave the connection open, so there the client has to end the exchange;
    // the other two close it from this side.
    enum class Behaviour { Whole, Hang, CutShort, EndlessBody };

    struct Answer
    {
        Answer(QByteArray status = "200 OK", QByteArray body = {}, Behaviour behaviour = Behaviour::Whole,
               QByteArray extraHeaders = {}, qint64 announcedLength = -1)
            : status(std::move(status)), body(std::move(body)), behaviour(behaviour),
              extraHeaders(std::move(extraHeaders)), announcedLength(announcedLength)
        {
        }

        QByteArray status;
        QByteArray body;
        Behaviour behaviour;
        QByteArray extraHeaders;
        // Lets the head promise more than is sent, for example 2 GB for a body of 4000 bytes.
        qint64 announcedLength; // -1: the body's own size
    };

    ReleaseServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }
    // Replaces an earlier answer for the same path, so a table of cases can reuse one server;
    // paths not set again keep their answer.
    void set(const QByteArray &path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    void setBody(const QByteArray &path, const QByteArray &body) { set(path, Answer{"200 OK", body}); }

    QStringList requested;

private:
    void answer(QTcpSocket *socket)
    {
        // readyRead can fire again for the same connection; the mark keeps the request from being
        // logged and answered twice.
        if (socket->property("answered").toBool())
            return;
        socket->setProperty("answered", true);
        // "GET /version.txt HTTP/1.1" split at the spaces gives "/version.txt" as its second part.
        const QByteArray path = socket->readAll().split(' ').value(1);
        // Logged ahead of the lookup, so unknown paths and requests left hanging are listed too.
        requested << QString::fromUtf8(path);
        const Answer answer = m_answers.value(
            path,
            Answer{"404 Not Found", "<html><head><title>404 Not Found</title></head><body>Not found</body></html>"});
        if (answer.behaviour == Behaviour::Hang)
            return;
        const qint64 length = answer.announcedLength >= 0 ? answer.announcedLength : answer.body.size();
        QByteArray head = "HTTP/1.1 " + answer.status + "\r\nConnection: close\r\n" + answer.extraHeaders;
        // Without a length the client cannot tell beforehand how much will come; it has to count
        // while reading.
        if (answer.behaviour != Behaviour::EndlessBody)
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        socket->write(head + "\r\n");
        switch (answer.behaviour) {
        case Behaviour::Whole:
            socket->write(answer.body);
            socket->disconnectFromHost();
            break;
        case Behaviour::CutShort:
            // A body of 4000 bytes stops after 2000, although the head has announced 4000.
            socket->write(answer.body.left(answer.body.size() / 2));
            socket->disconnectFromHost();
            break;
        case Behaviour::EndlessBody:
            // Keeps sending while the client reads; ends when the client hangs up.
            connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                // Refilling only below 64 KB keeps the queue under 128 KB, however slowly the
                // client reads.
                if (socket->bytesToWrite() < 64 * 1024)
                    socket->write(QByteArray(64 * 1024, 'x'));
            });
            // The first block sets the chain going: bytesWritten fires only once something has
            // been written.
            socket->write(QByteArray(64 * 1024, 'x'));
            break;
        // Already dealt with by the return above; listed so that the switch names every behaviour.
        case Behaviour::Hang:
            break;
        }
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
};
