/*
 * Holds the lock of a data folder and serves a local socket for it, one JSON line in and one out.
 * claim() decides by the lock alone and then starts the server; a process whose claim fails can
 * call askRunningInstanceToShow() instead. The servers of the data folder and the working folder
 * share acceptConnections(), which cuts the stream into lines and passes them to answer(). That
 * turns "show" into a signal and leaves other commands to the handler.
 */
#include "SingleInstance.h"

#include "InstanceAddress.h"

#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
// The newline ends the request: the reader waits for a complete line before it answers.
const QByteArray showRequest = R"({"command":"show"})"
                               "\n";
// 1 << 20 is 1048576 bytes, the limit for one read of a line and for input left unread.
constexpr qint64 longestRequest = 1 << 20;
} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_dataFolder(dataFolder), m_lock(InstanceAddress::lockPath(dataFolder))
{
    m_lock.setStaleLockTime(0); // a lock whose process is gone is stale, however young
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    // Zero means no waiting. The lock comes before removeServer(), which would otherwise cut a
    // running instance off from its address.
    if (!m_lock.tryLock(0))
        return false;
    const QString socketPath = InstanceAddress::socketPath(m_dataFolder);
    QLocalServer::removeServer(socketPath); // left over by a process that was killed
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen still ends in true: the lock alone makes this the one instance, though
    // others then cannot reach it.
    if (m_server->listen(socketPath))
        connect(m_server.get(), &QLocalServer::newConnection, this, [this] { acceptConnections(m_server.get()); });
    return true;
}

void SingleInstance::answerAlsoFor(const QString &workingFolder)
{
    if (workingFolder == m_workingFolder)
        return;
    m_workingFolderServer.reset();
    m_workingFolder = workingFolder;
    if (workingFolder.isEmpty() || !m_server)
        return;
    // The program holds the folder's lock: an address found there is one a killed program left.
    const QString socketPath = InstanceAddress::socketPath(workingFolder);
    QLocalServer::removeServer(socketPath);
    m_workingFolderServer = std::make_unique<QLocalServer>();
    m_workingFolderServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_workingFolderServer->listen(socketPath))
        return;
    QLocalServer *server = m_workingFolderServer.get();
    connect(server, &QLocalServer::newConnection, this, [this, server] { acceptConnections(server); });
}

bool SingleInstance::askRunningInstanceToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(InstanceAddress::socketPath(m_dataFolder));
    // Connecting and writing may each block for up to two seconds. The reply is not read, so true
    // means that the instance was reached, not that its window came up.
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(showRequest);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::acceptConnections(QLocalServer *server)
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QJsonObject reply = answer(socket->readLine(longestRequest));
                socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
            }
            // No complete line is left at this point, so what remains is the start of an
            // unfinished one. Past the limit the connection is dropped instead of buffering on.
            if (socket->bytesAvailable() > longestRequest)
                socket->abort();
        });
    }
}

QJsonObject SingleInstance::answer(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    // Text that does not parse gives a null document, so broken JSON and a JSON array get the same
    // reply.
    if (!document.isObject())
        return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("not a request")}};
    const QJsonObject request = document.object();
    if (request.value(QStringLiteral("command")).toString() == QLatin1String("show")) {
        emit showRequested();
        return {{QStringLiteral("ok"), true}};
    }
    // Until the history is open (a start-up question may be waiting for the user) only
    // "show" is answered.
    if (!m_handler)
        return {{QStringLiteral("ok"), false},
                {QStringLiteral("error"), QStringLiteral("Tucklo is starting; try again")}};
    return m_handler(request);
}
