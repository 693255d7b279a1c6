#include "platform/network_cost_monitor.h"

#include "platform/installed.h"
#include "platform/logging.h"

#include <QNetworkInformation>

namespace halvane {

NetworkCostMonitor& NetworkCostMonitor::shared()
{
    return Installed<NetworkCostMonitor>::orDefault([]() -> NetworkCostMonitor* { return new QtNetworkCostMonitor; });
}

QtNetworkCostMonitor::QtNetworkCostMonitor(QObject* parent)
    : NetworkCostMonitor(parent)
{
    if (!QNetworkInformation::load(QNetworkInformation::Feature::Metered)) {
        qCInfo(lcPlatform, "no network information backend: the path counts as inexpensive");
        return;
    }
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Metered))
        return;
    m_expensive = information->isMetered();
    connect(information, &QNetworkInformation::isMeteredChanged, this, [this](bool metered) {
        m_expensive = metered;
        Q_EMIT pathChanged(m_expensive, false);
    });
}

} // namespace halvane
