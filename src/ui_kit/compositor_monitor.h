#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <optional>

namespace halvane {

// Whether a compositing manager runs, so that translucent windows are
// blended with what lies behind them. Without one an X server draws every
// transparent pixel of a window black. On X11 the compositor owns the
// selection "_NET_WM_CM_S<screen>"; the monitor reads its owner once and then
// follows it through XFixes selection events, announcing each change. On
// other platforms (Wayland through its own compositor, the offscreen one of
// the tests) windows always blend.
//
// Use: `CompositorMonitor::shared().isActive()` and its `activeChanged`
// signal. Tests fix the answer with `setOverride(false/true)` and clear it
// with `setOverride(std::nullopt)`.
class CompositorMonitor final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static CompositorMonitor& shared();
    static void setOverride(std::optional<bool> active);

    bool isActive() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void activeChanged(bool active);

private:
    CompositorMonitor();
    void watchX11();
    void setOwned(bool owned);

    bool m_owned = true;
    std::optional<bool> m_override;
    uint32_t m_selection = 0;
    uint8_t m_xfixesFirstEvent = 0;
};

} // namespace halvane
