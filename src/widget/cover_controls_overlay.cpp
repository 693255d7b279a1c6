/*
 * Draws a darkening shade with a time row over the cover and places three transport buttons above
 * that row. The buttons act on the services by themselves; the overlay only positions them and
 * passes on their press changes. Times are pushed in through setTimes(), which repaints only if
 * the row would look different. Both that check and paintEvent measure the row with timeRow(), so
 * what is compared is what gets drawn.
 */
#include "widget/cover_controls_overlay.h"

#include "model/time_text.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/text_helpers.h"
#include "widget/card_controls.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace halvane {

namespace {

constexpr double kHoldIconSize = 11.5;
constexpr double kHoldHitSize = 24;

// A rect whose top corners are square and bottom corners rounded.
QPainterPath bottomRoundedRect(const QRectF& rect, double radius)
{
    const double r = std::min({radius, rect.width() / 2, rect.height()});
    QPainterPath rounded = continuousRoundedRect(rect, r);
    QPainterPath top;
    // A plain rectangle over the upper half fills the rounded top corners out to square, leaving
    // the bottom ones as they are.
    top.addRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height() / 2));
    return rounded.united(top);
}

void watchPress(QWidget* button, CoverControlsOverlay* overlay)
{
    // The factories return plain QWidget pointers, so the cast finds those with a press signal.
    // isButtonPressed() makes the same test, which keeps the signal and the query about the same
    // buttons.
    if (auto* painted = qobject_cast<PaintedButton*>(button))
        QObject::connect(painted, &PaintedButton::pressedChanged, overlay, &CoverControlsOverlay::buttonPressedChanged);
}

} // namespace

CoverControlsOverlay::CoverControlsOverlay(WidgetServices& music, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_previous = CardControls::makeHoldFlipButton(music, -1, kHoldIconSize, kHoldHitSize, this);
    m_playPause = CardControls::makePlayPauseButton(music, {}, this);
    m_next = CardControls::makeHoldFlipButton(music, +1, kHoldIconSize, kHoldHitSize, this);
    for (QWidget* button : {m_previous, m_playPause, m_next})
        watchPress(button, this);
}

void CoverControlsOverlay::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    update();
}

void CoverControlsOverlay::setTimes(const PlaybackTimes::Clock& times)
{
    if (times == m_times)
        return;
    // The old row is measured before m_times is overwritten, as it is the only record of what was
    // last set.
    const TimeRow was = timeRow(m_times);
    const TimeRow now = timeRow(times);
    m_times = times;
    const qreal dpr = devicePixelRatioF();
    // The fill is compared in whole device pixels. At a ratio of 2, going from 40.1 to 40.2 gives
    // 80.2 and 80.4, both rounded to 80, so nothing is repainted; 40.3 gives 80.6, rounds to 81
    // and repaints.
    if (now.elapsed != was.elapsed || now.total != was.total
        || std::round(now.fill * dpr) != std::round(was.fill * dpr))
        update(timeRowRect().toAlignedRect());
}

CoverControlsOverlay::TimeRow CoverControlsOverlay::timeRow(const PlaybackTimes::Clock& times) const
{
    const QRectF row = timeRowRect();
    const QFont font = uiFont(kTimeFontSize, QFont::Medium);
    TimeRow r;
    r.elapsed = formatTime(times.time);
    r.total = formatTime(times.duration);
    r.elapsedWidth = monospacedDigitsWidth(font, r.elapsed);
    r.totalWidth = monospacedDigitsWidth(font, r.total);
    const double barLeft = row.left() + r.elapsedWidth + kTimeSpacing;
    // The bar takes what the two texts and their gaps leave over. On a very narrow overlay that
    // would be negative, so it stops at 0, and the fill becomes 0 with it.
    const double barWidth = std::max(0.0, row.right() - r.totalWidth - kTimeSpacing - barLeft);
    r.bar = QRectF(barLeft, row.center().y() - kBarHeight / 2, barWidth, kBarHeight);
    r.fill = barWidth * playbackProgress(times.time, times.duration);
    return r;
}

bool CoverControlsOverlay::isButtonPressed() const
{
    // The relayed signal does not say which button changed, so the state is asked of each one
    // here.
    for (QWidget* button : {m_previous, m_playPause, m_next}) {
        if (auto* painted = qobject_cast<PaintedButton*>(button); painted && painted->isPressed())
            return true;
    }
    return false;
}

QRectF CoverControlsOverlay::timeRowRect() const
{
    const double top = kPaddingTop + kTransportHeight + kRowSpacing;
    return {kTimePaddingH, top, width() - 2 * kTimePaddingH, kTimeRowHeight};
}

void CoverControlsOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void CoverControlsOverlay::layoutButtons()
{
    const double rowWidth = m_previous->width() + m_playPause->width() + m_next->width() + 2 * kTransportSpacing;
    // x is kept unrounded and each button's position is rounded on its own, so rounding errors do
    // not add up along the row. An overlay narrower than the row gives a negative start, and the
    // buttons overhang equally on both sides.
    double x = (width() - rowWidth) / 2;
    const double centreY = kPaddingTop + kTransportHeight / 2;
    for (QWidget* button : {m_previous, m_playPause, m_next}) {
        button->move(qRound(x), qRound(centreY - button->height() / 2.0));
        x += button->width() + kTransportSpacing;
    }
}

void CoverControlsOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QLinearGradient shade(bounds.topLeft(), bounds.bottomLeft());
    // The shade starts fully clear, so the cover runs into it without an edge. It darkens fastest
    // in the upper part: in a 100-high overlay the black is at 0.23 by 21 and 0.46 by 42, then
    // climbs slowly to 0.72 at the bottom.
    shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
    shade.setColorAt(0.42, QColor::fromRgbF(0, 0, 0, 0.46f));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.72f));
    painter.fillPath(bottomRoundedRect(bounds, m_cornerRadius), shade);

    const QRectF row = timeRowRect();
    const TimeRow r = timeRow(m_times);
    painter.setFont(uiFont(kTimeFontSize, QFont::Medium));
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.9f));
    drawMonospacedDigits(painter, QRectF(row.left(), row.top(), r.elapsedWidth, row.height()), r.elapsed);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.76f));
    // The total is placed from the right edge by its measured width, mirroring the elapsed time,
    // so the bar computed in timeRow() fits exactly between them.
    drawMonospacedDigits(painter, QRectF(row.right() - r.totalWidth, row.top(), r.totalWidth, row.height()), r.total);

    painter.setPen(Qt::NoPen);
    painter.fillPath(capsulePath(r.bar), QColor::fromRgbF(1, 1, 1, 0.28f));
    // The fill shares the bar's left edge and height, and is left out at 0 so that no capsule of
    // zero width is built.
    if (r.fill > 0)
        painter.fillPath(capsulePath(QRectF(r.bar.left(), r.bar.top(), r.fill, r.bar.height())), Qt::white);
}

} // namespace halvane
