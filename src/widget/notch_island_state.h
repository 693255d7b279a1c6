#pragma once

#include "platform/scheduler.h"

#include <QObject>
#include <QRectF>

#include <optional>

class QScreen;

namespace halvane {

// What the island needs to know of a screen: the top safe-area inset and the
// two auxiliary areas either side of a camera notch. Linux screens have no
// notch, so a real screen gives an inset of 0 and no areas.
struct NotchScreenMetrics {
    double topSafeInset = 0;
    std::optional<QRectF> auxiliaryTopLeft;
    std::optional<QRectF> auxiliaryTopRight;

    static NotchScreenMetrics of(const QScreen& screen);
};

// The notch island's shared state: whether it is expanded, whether a short
// peek after a track change is showing, and the size of the notch it hangs
// from.
class NotchIslandState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(bool isSneakPeeking READ isSneakPeeking WRITE setSneakPeeking NOTIFY isSneakPeekingChanged)
    Q_PROPERTY(double notchWidth READ notchWidth NOTIFY geometryChanged)
    Q_PROPERTY(double notchHeight READ notchHeight NOTIFY geometryChanged)
    Q_PROPERTY(bool hasHardwareNotch READ hasHardwareNotch NOTIFY geometryChanged)

public:
    static constexpr double kInitialNotchWidth = 186;
    static constexpr double kInitialNotchHeight = 34;
    static constexpr double kMinHardwareNotchWidth = 160;
    static constexpr double kMaxHardwareNotchWidth = 240;
    static constexpr double kMinHardwareNotchHeight = 32;
    static constexpr double kMaxHardwareNotchHeight = 40;
    static constexpr double kPlainNotchWidth = 132;
    static constexpr double kPlainNotchHeight = 28;
    // A sneak peek after a track change lasts this long.
    static constexpr int kSneakPeekMs = 2200;

    explicit NotchIslandState(Scheduler& scheduler = Scheduler::system(), QObject* parent = nullptr);

    // The one the composition root built.
    static NotchIslandState& shared();

    bool isExpanded() const { return m_isExpanded; }
    bool isSneakPeeking() const { return m_isSneakPeeking; }
    double notchWidth() const { return m_notchWidth; }
    double notchHeight() const { return m_notchHeight; }
    bool hasHardwareNotch() const { return m_hasHardwareNotch; }

    void setExpanded(bool expanded);
    void setSneakPeeking(bool sneakPeeking);

    // Takes the notch size from a screen; without a screen nothing changes.
    void updateGeometry(const std::optional<NotchScreenMetrics>& screen);
    void updateGeometry(const QScreen* screen);

    // Shows the sneak peek for kSneakPeekMs, counted from the last trigger;
    // ignored (and a running peek left alone) while expanded.
    void triggerSneakPeek();

Q_SIGNALS:
    void isExpandedChanged();
    void isSneakPeekingChanged();
    void geometryChanged();

private:
    TimerHandle m_sneakPeekEnd;
    bool m_isExpanded = false;
    bool m_isSneakPeeking = false;
    double m_notchWidth = kInitialNotchWidth;
    double m_notchHeight = kInitialNotchHeight;
    bool m_hasHardwareNotch = false;
};

} // namespace halvane
