/*
 * Asks Qt's network information first and falls back to IsInternetConnected() when no back end
 * loads or its answer is unknown.
 */
#include "InternetReachability.h"

#include "common/Logging.h"
#include "platform/InternetConnection.h"

#include <QNetworkInformation>

bool IsOnline()
{
    // Being static, the back end is loaded once, on the first call.
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *information = loaded ? QNetworkInformation::instance() : nullptr;
    if (!information || information->reachability() == QNetworkInformation::Reachability::Unknown)
        return IsInternetConnected();
    return information->reachability() == QNetworkInformation::Reachability::Online;
}
