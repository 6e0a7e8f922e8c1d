#include "RunningInstance.h"

#include "InstanceAddress.h"

#include "common/TuckloError.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QThread>

namespace {
constexpr int answerTimeoutMs = 120000; // a capture of a large folder takes a while
}

std::optional<QJsonObject> RunningInstance::request(const QJsonObject &request) const
{
    QLocalSocket socket;
    socket.connectToServer(InstanceAddress::socketPath(m_dataFolder));
    if (!socket.waitForConnected(2000))
        return std::nullopt;
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(5000))
        throw TuckloError(QStringLiteral("Tucklo does not accept the request."));
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerTimeoutMs))
            throw TuckloError(QStringLiteral("Tucklo did not answer."));
    }
    const QJsonDocument reply = QJsonDocument::fromJson(socket.readLine());
    if (!reply.isObject())
        throw TuckloError(QStringLiteral("Tucklo answered something unreadable."));
    return reply.object();
}
