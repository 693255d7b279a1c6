#pragma once

#include "ui_kit/animation_ticker.h"
#include "ui_kit/ease_curve.h"

#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include <deque>
#include <functional>

class QPainter;

namespace halvane {

// Content that changes identity (a new track, a new page) with the old one
// animating out while the new one animates in.
//
// Use: before switching, grab the old content as a pixmap and call
// `begin(pixmap, rect, Kind::SlideFade, EaseCurve::easeInOut(0.3), {0,
// -12})`; `setOnChange` → update(). In paintEvent call `paintLeaving` and
// then paint the new content through `paintEntering(painter, rect, draw)`.
// Rapid changes stack: at most `kMaxLeaving` snapshots stay; the oldest is
// dropped when a fourth arrives. With animations off, `begin` shows the new
// content at once and keeps no snapshot.
class SnapshotTransition final {
public:
    enum class Kind { Fade, SlideFade, ScaleFade };
    static constexpr int kMaxLeaving = 3;
    // The scale a ScaleFade starts the new content from and ends the old at.
    static constexpr double kScaleFrom = 0.92;

    explicit SnapshotTransition(AnimationTicker* ticker = nullptr);
    ~SnapshotTransition();
    SnapshotTransition(const SnapshotTransition&) = delete;
    SnapshotTransition& operator=(const SnapshotTransition&) = delete;

    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    // `slide` is where the old content moves to at the end (SlideFade); the
    // new content comes in from the opposite side.
    void begin(const QPixmap& leaving, const QRectF& rect, Kind kind, EaseCurve curve, QPointF slide = {});

    int leavingCount() const { return int(m_leaving.size()); }
    bool isRunning() const { return m_id != 0; }
    // 0 ... 1: how far the new content has come in.
    double enteringProgress() const;

    void paintLeaving(QPainter& painter) const;
    void paintEntering(QPainter& painter, const QRectF& rect, const std::function<void(QPainter&)>& draw) const;

    // Opacity, offset and scale of a piece at progress `p` (0 ... 1).
    struct Look {
        double opacity;
        QPointF offset;
        double scale;
    };
    static Look leavingLook(Kind kind, QPointF slide, double p);
    static Look enteringLook(Kind kind, QPointF slide, double p);

private:
    struct Leaving {
        QPixmap pixmap;
        QRectF rect;
        Kind kind;
        QPointF slide;
        EaseCurve curve;
        double elapsed = 0.0;
    };

    bool step(double dt);
    static void paintWithLook(QPainter& painter, const QRectF& rect, const Look& look,
                              const std::function<void(QPainter&)>& draw);

    AnimationTicker& m_ticker;
    AnimationTicker::Id m_id = 0;
    std::function<void()> m_onChange;
    std::deque<Leaving> m_leaving;
    Kind m_enteringKind = Kind::Fade;
    QPointF m_enteringSlide;
    EaseCurve m_enteringCurve = EaseCurve::linear(0.0);
    double m_enteringElapsed = 0.0;
};

} // namespace halvane
