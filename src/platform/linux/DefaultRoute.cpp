#include "platform/InternetConnection.h"

#include <QFile>

namespace {

// /proc/net/route: a header line, then per route "interface destination gateway ..." in
// hexadecimal; the default route has the destination 00000000.
bool hasIpv4DefaultRoute()
{
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    routes.readLine();
    while (!routes.atEnd()) {
        const QList<QByteArray> fields = routes.readLine().simplified().split(' ');
        if (fields.size() > 2 && fields[1] == "00000000" && fields[0] != "lo")
            return true;
    }
    return false;
}

// /proc/net/ipv6_route: per route "destination prefix-length source ... interface"; the
// default route is ::/0 on an interface other than the loopback one.
bool hasIpv6DefaultRoute()
{
    QFile routes(QStringLiteral("/proc/net/ipv6_route"));
    if (!routes.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!routes.atEnd()) {
        const QList<QByteArray> fields = routes.readLine().simplified().split(' ');
        if (fields.size() >= 10 && fields[0] == QByteArray(32, '0') && fields[1] == "00" && fields[9] != "lo")
            return true;
    }
    return false;
}

} // namespace

bool IsInternetConnected()
{
    return hasIpv4DefaultRoute() || hasIpv6DefaultRoute();
}
