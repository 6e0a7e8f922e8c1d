#include "FreedesktopNotifier.h"

#include "common/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
constexpr int serverDefaultTimeout = -1;

} // namespace

FreedesktopNotifier::FreedesktopNotifier(const QString &busAddress)
{
    if (busAddress.isEmpty()) {
        m_connectionName = QDBusConnection::sessionBus().name();
        return;
    }
    m_connectionName = QStringLiteral("tucklo-notices-") + QString::number(quintptr(this), 16);
    QDBusConnection::connectToBus(busAddress, m_connectionName);
}

FreedesktopNotifier::~FreedesktopNotifier()
{
    if (m_connectionName != QDBusConnection::sessionBus().name())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

void FreedesktopNotifier::notify(const QString &summary, const QString &body)
{
    QDBusConnection bus(m_connectionName);
    if (!bus.isConnected()) {
        qCDebug(lcPlatform) << "No session bus for a desktop notice:" << bus.lastError().message();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    call << QStringLiteral("Tucklo") << uint(0) << QStringLiteral("tucklo") << summary << body << QStringList()
         << QVariantMap() << serverDefaultTimeout;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError())
            qCDebug(lcPlatform) << "The desktop showed no notice:" << reply.error().name();
        finished->deleteLater();
    });
}
