#include "platform/network_cost_monitor.h"

#include "platform/installed.h"
#include "platform/logging.h"

#include <QNetworkInformation>
#include <QTimer>

namespace halvane {

NetworkCostMonitor& NetworkCostMonitor::shared()
{
    return Installed<NetworkCostMonitor>::require("NetworkCostMonitor");
}

void QtNetworkCostMonitor::watch()
{
    if (m_watching)
        return;
    m_watching = true;
    // Loading the backend is a plugin load and a bus call: it waits a
    // moment, so that no frame of the start pays for it. Until then the path
    // counts as inexpensive, as it does when no backend loads.
    QTimer::singleShot(kBackendLoadDelayMs, this, [this] { loadBackend(); });
}

void QtNetworkCostMonitor::loadBackend()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Metered)) {
        qCDebug(lcPlatform, "no network information backend: the path counts as inexpensive");
        return;
    }
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Metered))
        return;
    connect(information, &QNetworkInformation::isMeteredChanged, this, [this](bool metered) {
        m_expensive = metered;
        Q_EMIT pathChanged(m_expensive, false);
    });
    if (information->isMetered()) {
        m_expensive = true;
        Q_EMIT pathChanged(m_expensive, false);
    }
}

} // namespace halvane
