#pragma once

#include "model/widget_settings_enums.h"
#include "platform/scheduler.h"
#include "ui_kit/animated_value.h"

#include <QColor>
#include <QGradientStops>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace halvane {

// The small three-bar level meter beside a playing title. Decorative: three
// rounded bars rise and fall on sine waves of one shared phase while
// playing and rest at 3.5 px while paused. A tap runs the placing view's
// action (when it gave one) with a short press feedback.
//
// Use: `new EqualizerBarsView(isPlaying, style, onTap, Scheduler::system(),
// parent)`; update with `setPlaying`/`setStyle`. The layout size is fixed at
// 26 × 23; `setPaintScale(0.75)` draws it smaller about its centre without
// changing the layout. The pill takes the colour scheme's primary colour
// (black on light, white on dark) unless `setPrimaryColor` fixes one for a
// background that does not follow the scheme; the bars' colours keep their
// hue but stand out at 3:1 from the pill as it shows. The phase timer (1/12 s, the
// rate a meter this small needs) runs while the view is shown and playing.
//
// Over a still background (a card drawn from a cached picture) the placing
// view may hand that background in with `setBackdrop`: the view then paints
// every pixel of its rectangle itself, so a frame of the bars repaints only
// this small rectangle and not the views beneath it.
class EqualizerBarsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxBarHeight = 15.0;
    static constexpr double kMinBarHeight = 3.5;
    static constexpr double kBarWidth = 3.0;
    static constexpr double kBarSpacing = 2.5;
    static constexpr double kBarRadius = 1.5;
    static constexpr double kPaddingX = 6.0;
    static constexpr double kPaddingY = 4.0;
    static constexpr double kPillRadius = 7.0;
    // The bars move 5.28 radians a second, in steps of 1/12 s.
    static constexpr double kPhaseStep = 0.44;
    static constexpr int kTickMs = 83;
    static constexpr int kReleaseMs = 120;
    static constexpr double kPressSeconds = 0.12;
    static constexpr double kPressedScale = 0.92;
    static constexpr double kPausedOpacity = 0.45;

    EqualizerBarsView(bool isPlaying, EqualizerStyle style, std::function<void()> onTap, Scheduler& scheduler,
                      QWidget* parent = nullptr);

    void setPlaying(bool playing);
    bool isPlaying() const { return m_isPlaying; }
    void setStyle(EqualizerStyle style);
    EqualizerStyle style() const { return m_style; }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    void setPaintScale(qreal scale);
    qreal paintScale() const { return m_paintScale; }
    void setPrimaryColor(const QColor& color);
    // The pixels beneath this view, at its size (device pixel ratio set);
    // a null pixmap goes back to drawing over the parent.
    void setBackdrop(const QPixmap& backdrop);
    bool hasBackdrop() const { return !m_backdrop.isNull(); }
    const QPixmap& backdrop() const { return m_backdrop; }

    double phase() const { return m_phase; }
    bool isPressed() const { return m_isPressed; }

    // One timer tick: the phase moves on while playing.
    void advancePhase();
    // A tap: with an action, press feedback, the action, release after 0.12 s.
    void handleTap();
    void releasePress();

    // The bar heights and rects in the 14 × 15 drawing area.
    static std::array<double, 3> barHeights(double phase, bool playing);
    static std::array<QRectF, 3> barRects(double phase, bool playing);
    static QGradientStops gradientStops(EqualizerStyle style);
    // The same stops, each darkened or lightened just enough to stand out
    // at 3:1 from `pill` (opaque): the bars as drawn on that pill.
    static QGradientStops gradientStopsOn(EqualizerStyle style, const QColor& pill);
    static QRectF drawingArea();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool hitTest(QPointF point) const;
    // Runs the phase timer exactly while shown and playing.
    void updatePhaseTimer();
    // The pill as it shows, opaque: its colour at `opacity` over what lies
    // beneath it (the backdrop handed in, else the parent's window colour
    // or, where that does not fit the primary colour, plain white or black).
    QColor shownPill(double opacity) const;

    bool m_isPlaying;
    EqualizerStyle m_style;
    std::function<void()> m_onTap;
    TimerHandle m_timer;
    TimerHandle m_release;
    double m_phase = 0.0;
    bool m_isPressed = false;
    bool m_mouseDown = false;
    bool m_isShown = false;   // between a show and a hide event
    qreal m_paintScale = 1.0;
    std::optional<QColor> m_primary;
    QPixmap m_backdrop;
    QColor m_backdropMean;
    AnimatedValue m_press{0.0};
};

} // namespace halvane
