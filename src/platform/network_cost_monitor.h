#pragma once

#include <QObject>

namespace halvane {

// Watches the cost of the network path: expensive (metered, such as a
// phone's hotspot) and constrained (a low-data mode). Lives on the GUI
// thread; reports arrive there.
class NetworkCostMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NetworkCostMonitor() override = default;

    virtual bool isExpensive() const = 0;
    virtual bool isConstrained() const = 0;

    // The application's monitor (QtNetworkCostMonitor): the one the
    // composition root installed.
    static NetworkCostMonitor& shared();

Q_SIGNALS:
    // The path changed; carries both flags as they are now.
    void pathChanged(bool expensive, bool constrained);
};

// Qt's network information: expensive is "metered". Linux has no low-data
// mode, so constrained is always false. Nothing is loaded until the path is
// to be watched (watch(): while a source that asks is in use); the backend
// (plugins, their libraries and a bus call) then loads kBackendLoadDelayMs
// later (pathChanged follows when the path is metered). Until then, and where
// none loads (no session bus, CI), both flags stay false.
class QtNetworkCostMonitor final : public NetworkCostMonitor {
    Q_OBJECT
public:
    static constexpr int kBackendLoadDelayMs = 1000;

    using NetworkCostMonitor::NetworkCostMonitor;

    // Starts watching the path (once; later calls do nothing).
    void watch();

    bool isExpensive() const override { return m_expensive; }
    bool isConstrained() const override { return false; }

private:
    void loadBackend();

    bool m_watching = false;
    bool m_expensive = false;
};

} // namespace halvane
