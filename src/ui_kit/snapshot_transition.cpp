/*
 * Cross-fades old content into new by queueing snapshots and moving them along easing curves.
 * `begin` sets the entering state and queues the snapshot, `step` adds each tick to the elapsed
 * times, and the paint methods turn those times into a Look that `paintWithLook` applies. There is
 * one entering state, so a second `begin` restarts it while earlier snapshots run on.
 */
#include "ui_kit/snapshot_transition.h"

#include <QPainter>

namespace halvane {

SnapshotTransition::SnapshotTransition(AnimationTicker* ticker)
    : m_ticker(ticker ? *ticker : AnimationTicker::shared())
{
}

SnapshotTransition::~SnapshotTransition()
{
    // The tick callback captures `this`, so it must be gone before the object is.
    if (m_id != 0)
        m_ticker.remove(m_id);
}

void SnapshotTransition::begin(const QPixmap& leaving, const QRectF& rect, Kind kind, EaseCurve curve, QPointF slide)
{
    m_enteringKind = kind;
    m_enteringSlide = slide;
    m_enteringCurve = curve;
    m_enteringElapsed = 0.0;
    // A curve with no total time is treated like disabled animations: the elapsed time jumps to
    // the curve's end.
    if (!AnimationTicker::animationsEnabled() || curve.duration() + curve.delay() <= 0.0) {
        m_leaving.clear();
        m_enteringElapsed = curve.delay() + curve.duration();
        if (m_id != 0)
            m_ticker.remove(m_id);
        m_id = 0;
        if (m_onChange)
            m_onChange();
        return;
    }
    if (!leaving.isNull()) {
        m_leaving.push_back(Leaving{leaving, rect, kind, slide, curve});
        while (int(m_leaving.size()) > kMaxLeaving)
            m_leaving.pop_front();
    }
    // One callback drives all snapshots; a second one added during a run would advance the time
    // twice per tick.
    if (m_id == 0)
        m_id = m_ticker.add([this](double dt) { return step(dt); });
    if (m_onChange)
        m_onChange();
}

double SnapshotTransition::enteringProgress() const
{
    return m_enteringCurve.valueAt(0.0, 1.0, m_enteringElapsed);
}

bool SnapshotTransition::step(double dt)
{
    m_enteringElapsed += dt;
    for (Leaving& leaving : m_leaving)
        leaving.elapsed += dt;
    // Each snapshot ends on its own curve (a later one may finish first).
    std::erase_if(m_leaving, [](const Leaving& l) { return l.curve.isFinished(l.elapsed); });
    const bool running = !m_leaving.empty() || !m_enteringCurve.isFinished(m_enteringElapsed);
    // Cleared before `m_onChange`, so `isRunning()` is already false in the last notification and
    // a `begin` made there registers anew.
    if (!running)
        m_id = 0;
    if (m_onChange)
        m_onChange();
    return running;
}

SnapshotTransition::Look SnapshotTransition::leavingLook(Kind kind, QPointF slide, double p)
{
    switch (kind) {
    case Kind::Fade:
        return {1.0 - p, {}, 1.0};
    case Kind::SlideFade:
        return {1.0 - p, slide * p, 1.0};
    case Kind::ScaleFade:
        return {1.0 - p, {}, 1.0 - (1.0 - kScaleFrom) * p};
    }
    return {1.0 - p, {}, 1.0};
}

SnapshotTransition::Look SnapshotTransition::enteringLook(Kind kind, QPointF slide, double p)
{
    switch (kind) {
    case Kind::Fade:
        return {p, {}, 1.0};
    case Kind::SlideFade:
        // With slide {0, -12} the offset starts at {0, 12}, is {0, 9} at p = 0.25 and reaches zero
        // at p = 1.
        return {p, -slide * (1.0 - p), 1.0};
    case Kind::ScaleFade:
        return {p, {}, kScaleFrom + (1.0 - kScaleFrom) * p};
    }
    return {p, {}, 1.0};
}

void SnapshotTransition::paintWithLook(QPainter& painter, const QRectF& rect, const Look& look,
                                       const std::function<void(QPainter&)>& draw)
{
    if (look.opacity <= 0.0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * look.opacity);
    const QPointF centre = rect.center();
    // Points pass through these in reverse: centre to origin, scale, then back plus the offset,
    // which is therefore not scaled.
    painter.translate(centre + look.offset);
    painter.scale(look.scale, look.scale);
    painter.translate(-centre);
    draw(painter);
    painter.restore();
}

void SnapshotTransition::paintLeaving(QPainter& painter) const
{
    // Oldest first, so newer snapshots lie on top.
    for (const Leaving& leaving : m_leaving) {
        const double p = leaving.curve.valueAt(0.0, 1.0, leaving.elapsed);
        paintWithLook(painter, leaving.rect, leavingLook(leaving.kind, leaving.slide, p), [&](QPainter& p2) {
            p2.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p2.drawPixmap(leaving.rect, leaving.pixmap, QRectF(leaving.pixmap.rect()));
        });
    }
}

void SnapshotTransition::paintEntering(QPainter& painter, const QRectF& rect,
                                       const std::function<void(QPainter&)>& draw) const
{
    paintWithLook(painter, rect, enteringLook(m_enteringKind, m_enteringSlide, enteringProgress()), draw);
}

} // namespace halvane
