/*
 * Sends notices over D-Bus to a notification service played by the test, on a bus started for that
 * test, so that the user's desktop is not involved. PrivateBus supplies the address,
 * NotificationServer registers there and records what it is asked to show, and the notifier
 * connects to the same address. The second test leaves out the service and then the bus, and
 * expects debug messages instead.
 */
#include "platform/linux/dbus/FreedesktopNotifier.h"

#include "support/LogCapture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// A private session bus: a dbus-daemon of the test's own, gone with the test.
class PrivateBus
{
public:
    PrivateBus()
    {
        // Without forking, the daemon stays the child process that terminate() ends. It prints its
        // address as a line on standard output; if none arrives in time, `address` stays empty,
        // which the tests check before connecting.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    QString address;

private:
    QProcess m_daemon;
};

// The desktop's side: a notification service that keeps what it was asked to show.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown
    {
        QString application, icon, summary, body;
        int timeout;
    };

    explicit NotificationServer(const QString &address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("notification-server")))
    {
        // The object is registered before the name, so that a caller who finds the service also
        // finds the object behind it.
        m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots);
        m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~NotificationServer() override { QDBusConnection::disconnectFromBus(QStringLiteral("notification-server")); }

    QList<Shown> shown;

public slots:
    // The parameter types form the D-Bus signature of the call, so the unnamed ones must stay in
    // place. The size is taken after appending, so the returned ids start at 1.
    uint Notify(const QString &application, uint, const QString &icon, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int timeout)
    {
        shown.append({application, icon, summary, body, timeout});
        return uint(shown.size());
    }

private:
    QDBusConnection m_bus;
};

TEST(FreedesktopNotifierTest, ANoticeReachesTheNotificationServiceOnTheBus)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    NotificationServer server(bus.address);
    FreedesktopNotifier notifier(bus.address);

    notifier.notify(QStringLiteral("Call the <b>bank</b> & ask"), QStringLiteral("Now"));
    // The macro runs the event loop while it waits; the server lives in this same thread and
    // receives the call through that loop.
    QTRY_COMPARE_WITH_TIMEOUT(server.shown.size(), 1, 5000);
    const NotificationServer::Shown &shown = server.shown.first();
    EXPECT_EQ(shown.application, QStringLiteral("Tucklo"));
    EXPECT_EQ(shown.icon, QStringLiteral("tucklo"));
    EXPECT_EQ(shown.summary, QStringLiteral("Call the <b>bank</b> & ask"));
    EXPECT_EQ(shown.body, QStringLiteral("Now"));
    // In the notification protocol, -1 leaves the display time to the service.
    EXPECT_EQ(shown.timeout, -1);
}

TEST(FreedesktopNotifierTest, WithoutAServiceOrABusTheNoticeIsDroppedAndLoggedAtDebugLevel)
{
    LogCapture log;
    {
        PrivateBus bus;
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
        FreedesktopNotifier notifier(bus.address);
        notifier.notify(QStringLiteral("nobody listens"), QStringLiteral("Now"));
        // The bus has to live until the failure is logged, so the wait stands inside this block.
        QTRY_VERIFY_WITH_TIMEOUT(!log.messages().isEmpty(), 5000);
    }
    FreedesktopNotifier unreachable(QStringLiteral("unix:path=/nonexistent/bus"));
    unreachable.notify(QStringLiteral("no bus"), QStringLiteral("Now"));

    // One message from each notifier. Nothing waits for the second, so an unreachable bus has to
    // be logged before notify() returns.
    ASSERT_EQ(log.messages().size(), 2);
    for (const LogCapture::Message &message : log.messages()) {
        EXPECT_EQ(message.type, QtDebugMsg) << message.text.toStdString();
        EXPECT_EQ(message.category, QStringLiteral("tucklo.platform"));
        EXPECT_FALSE(message.text.contains(QStringLiteral("nobody listens")));
    }
}

} // namespace

#include "FreedesktopNotifierTest.moc"
