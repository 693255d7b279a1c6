/*
 * Paints three bars on a translucent pill and turns a left click on it into the tap action. While
 * the view is shown and playing, a repeating timer moves one phase on; each repaint derives all
 * bar heights from that phase, so no bar keeps state of its own. Setters store a value and ask for
 * a repaint, and the press animation does the same on each change. `paintEvent` and `hitTest`
 * share the pill's outline and the paint scale, so clicks follow the resting shape. Bar colours
 * are worked out on each paint against the pill as it then shows.
 */
#include "ui_kit/equalizer_bars_view.h"

#include "ui_kit/banded_paint.h"
#include "ui_kit/color_scheme.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/readable_color.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace halvane {

namespace {

constexpr double kRestPillOpacity = 0.06;
constexpr double kPressedPillOpacity = 0.14;
constexpr int kBandRows = 12;   // device rows per fill
// The least contrast of a graphical part with what lies behind it.
constexpr double kGraphicContrast = 3.0;
const QSizeF kLayoutSize(EqualizerBarsView::kBarWidth * 3 + EqualizerBarsView::kBarSpacing * 2
                             + 2 * EqualizerBarsView::kPaddingX,
                         EqualizerBarsView::kMaxBarHeight + 2 * EqualizerBarsView::kPaddingY);

} // namespace

EqualizerBarsView::EqualizerBarsView(bool isPlaying, EqualizerStyle style, std::function<void()> onTap,
                                     Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , m_isPlaying(isPlaying)
    , m_style(style)
    , m_onTap(std::move(onTap))
    , m_timer(scheduler)
    , m_release(scheduler)
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    setFixedSize(sizeHint());
    m_press.setOnChange([this] { update(); });
}

QSize EqualizerBarsView::sizeHint() const
{
    return kLayoutSize.toSize();
}

QRectF EqualizerBarsView::drawingArea()
{
    return QRectF(kPaddingX, kPaddingY, kBarWidth * 3 + kBarSpacing * 2, kMaxBarHeight);
}

std::array<double, 3> EqualizerBarsView::barHeights(double phase, bool playing)
{
    if (!playing)
        return {kMinBarHeight, kMinBarHeight, kMinBarHeight};
    const double range = kMaxBarHeight - kMinBarHeight;
    // Maps the sine's -1 ... 1 onto 3.5 ... 15. At phase 0 the first bar stands at 3.5 + 11.5 ×
    // 0.5 = 9.25, the second near 14.2 and the third near 4.0.
    auto wave = [&](double value) { return kMinBarHeight + range * (std::sin(value) + 1.0) / 2.0; };
    // The differing rates and offsets keep the bars from rising and falling in step.
    return {wave(phase), wave(1.35 * phase + 2.1), wave(0.85 * phase + 4.3)};
}

std::array<QRectF, 3> EqualizerBarsView::barRects(double phase, bool playing)
{
    const std::array<double, 3> heights = barHeights(phase, playing);
    std::array<QRectF, 3> rects;
    for (int k = 0; k < 3; ++k) {
        const double h = heights[size_t(k)];
        // y grows downwards, so taking the height from the maximum stands all bars on one baseline
        // at y = 15. A resting bar of 3.5 has its top at 11.5.
        rects[size_t(k)] = QRectF(k * (kBarWidth + kBarSpacing), kMaxBarHeight - h, kBarWidth, h);
    }
    return rects;
}

QGradientStops EqualizerBarsView::gradientStops(EqualizerStyle style)
{
    // Two equal stops make a plain colour, so painting needs no separate case for this style.
    if (style == EqualizerStyle::monochrome)
        return {{0.0, QColor(0x0E, 0xA5, 0xE9)}, {1.0, QColor(0x0E, 0xA5, 0xE9)}};
    // Position 0 is the bottom, as `paintEvent` runs the gradient upwards over the whole drawing
    // area, not over each bar. A resting bar reaches only 3.5 / 15 = 0.23 and stays green; yellow
    // and red appear as a bar grows.
    return {{0.0, QColor(0x22, 0xC5, 0x5E)}, {0.36, QColor(0x22, 0xC5, 0x5E)}, {0.68, QColor(0xFA, 0xCC, 0x15)},
            {1.0, QColor(0xEF, 0x44, 0x44)}};
}

QGradientStops EqualizerBarsView::gradientStopsOn(EqualizerStyle style, const QColor& pill)
{
    QGradientStops stops = gradientStops(style);
    for (QGradientStop& stop : stops)
        stop.second = readableOn(stop.second, pill, kGraphicContrast);
    return stops;
}

QColor EqualizerBarsView::shownPill(double opacity) const
{
    const QColor primary = m_primary.value_or(ColorScheme::primary());
    // A dark primary colour implies a light surface, and a light one a dark surface.
    const bool lightBeneath = primary.lightness() < 128;
    QColor beneath = m_backdropMean;
    if (!beneath.isValid() && parentWidget()) {
        const QColor window = parentWidget()->palette().color(QPalette::Window);
        // The parent's window colour counts only when it agrees with that guess: with a black
        // primary, a window of lightness 40 is passed over and white is used.
        if ((window.lightness() >= 128) == lightBeneath)
            beneath = window;
    }
    if (!beneath.isValid())
        beneath = lightBeneath ? QColor(Qt::white) : QColor(Qt::black);
    QColor pill = primary;
    pill.setAlphaF(float(opacity));
    return readableOn(pill, beneath, 0);
}

void EqualizerBarsView::setPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    // Before the view is shown this starts nothing; `showEvent` calls it again.
    updatePhaseTimer();
    update();
}

void EqualizerBarsView::setStyle(EqualizerStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    update();
}

void EqualizerBarsView::setPaintScale(qreal scale)
{
    m_paintScale = scale;
    update();
}

void EqualizerBarsView::setPrimaryColor(const QColor& color)
{
    m_primary = color;
    update();
}

void EqualizerBarsView::setBackdrop(const QPixmap& backdrop)
{
    // A null pixmap leaves the mean colour invalid, which sends `shownPill` on to the parent's
    // window colour.
    m_backdrop = backdrop;
    // The mean colour under the pill, for the bars' colours.
    m_backdropMean = backdrop.isNull() ? QColor()
                                       : QColor(backdrop.toImage().scaled(1, 1, Qt::IgnoreAspectRatio,
                                                                          Qt::SmoothTransformation).pixel(0, 0));
    // The attribute tells Qt that nothing beneath needs drawing first. It has to go when the
    // backdrop does, since the pill alone leaves pixels of the rectangle uncovered.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_backdrop.isNull());
    update();
}

void EqualizerBarsView::advancePhase()
{
    if (!m_isPlaying)
        return;
    // The phase is not wrapped at 2π: the second and third bars scale it by 1.35 and 0.85, so they
    // would jump at the wrap.
    m_phase += kPhaseStep;
    update();
}

void EqualizerBarsView::handleTap()
{
    if (!m_onTap)
        return;
    m_isPressed = true;
    m_press.animateTo(1.0, EaseCurve::easeOut(kPressSeconds));
    // The action may replace this view's settings; run a copy.
    const std::function<void()> action = m_onTap;
    action();
    // The 120 ms count from the action's return, so a slow action lengthens the press.
    m_release.startSingleShot(kReleaseMs, [this] { releasePress(); });
}

void EqualizerBarsView::releasePress()
{
    m_isPressed = false;
    m_press.animateTo(0.0, EaseCurve::easeOut(kPressSeconds));
}

void EqualizerBarsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_backdrop.isNull()) {
        // Source mode replaces the pixels, alpha included, instead of blending with what is there.
        // The translucent pill needs SourceOver again afterwards.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(0, 0, m_backdrop);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF bounds(QPointF(0, 0), kLayoutSize);
    const double p = m_press.value();
    // Both scales multiply: a paint scale of 0.75 at full press gives 0.75 × 0.92 = 0.69.
    const double scale = m_paintScale * (1.0 + (kPressedScale - 1.0) * p);
    // Centre to origin, scale, then back by half the layout size: the drawing shrinks about the
    // widget's centre and not towards its top left corner.
    painter.translate(QRectF(rect()).center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());

    QColor pill = m_primary.value_or(ColorScheme::primary());
    pill.setAlphaF(float(kRestPillOpacity + (kPressedPillOpacity - kRestPillOpacity) * p));
    const QPainterPath pillShape = continuousRoundedRect(bounds, kPillRadius);

    const QRectF area = drawingArea();
    QLinearGradient paint(area.bottomLeft(), area.topLeft());
    paint.setStops(gradientStopsOn(m_style, shownPill(pill.alphaF())));
    QPainterPath bars;
    for (const QRectF& bar : barRects(m_phase, m_isPlaying))
        bars.addPath(continuousRoundedRect(bar.translated(area.topLeft()), kBarRadius));
    // Antialiased edges make many short spans: a few rows at a time keeps
    // the fills on this thread.
    const QTransform toView = painter.transform();
    // The bands are given in the widget's own coordinates, so the scaled transform is taken off
    // here and set again inside the callback for the drawing.
    painter.resetTransform();
    paintInBands(painter, rect(), kBandRows, [&] {
        painter.setTransform(toView);
        painter.fillPath(pillShape, pill);
        painter.setOpacity(m_isPlaying ? 1.0 : kPausedOpacity);
        painter.fillPath(bars, paint);
    });
}

bool EqualizerBarsView::hitTest(QPointF point) const
{
    // The hit shape is the pill as drawn, paint scale included.
    const QRectF bounds(QPointF(0, 0), kLayoutSize);
    const QPointF centre = bounds.center();
    // Undoes the paint scale about the centre. At 0.75 a point 10 px to the right becomes 13.3,
    // beyond the half width of 13, so it misses. The floor of 0.01 prevents a division by zero.
    const QPointF local = centre + (point - centre) / std::max<qreal>(0.01, m_paintScale);
    return continuousRoundedRect(bounds, kPillRadius).contains(local);
}

void EqualizerBarsView::mousePressEvent(QMouseEvent* event)
{
    // With no action, or outside the pill, the press is ignored and Qt offers it to the parent.
    m_mouseDown = event->button() == Qt::LeftButton && m_onTap && hitTest(event->position());
    if (!m_mouseDown)
        event->ignore();
}

void EqualizerBarsView::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs both press and release on the pill; sliding off before letting go cancels it.
    const bool tap = m_mouseDown && event->button() == Qt::LeftButton && hitTest(event->position());
    m_mouseDown = false;
    if (tap)
        handleTap();
}

void EqualizerBarsView::updatePhaseTimer()
{
    if (!m_isPlaying || !m_isShown)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.startRepeating(kTickMs, [this] { advancePhase(); });
}

void EqualizerBarsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_isShown = true;
    updatePhaseTimer();
}

void EqualizerBarsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_isShown = false;
    updatePhaseTimer();
}

} // namespace halvane
