/*
 * Shows playback time as text and a partly filled track, and turns clicks on that track into seek
 * requests. setTimes reduces the times to two strings and a fraction, which paintEvent draws.
 * trackRect supplies the geometry for both painting and hit testing, so the two cannot drift
 * apart. A click does not move the fill by itself: the row changes only at the next setTimes.
 */
#include "shop/progress_row_view.h"

#include "model/time_text.h"
#include "shop/shop_palette.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/text_helpers.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace halvane {

ProgressRowView::ProgressRowView(std::function<void(double, double)> onSeek, QWidget* parent)
    : QWidget(parent)
    , m_onSeek(std::move(onSeek))
    , m_elapsed(formatTime(0))
    , m_total(formatTime(0))
{
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
}

QSize ProgressRowView::sizeHint() const { return {400, kHeight}; }

void ProgressRowView::setTimes(double time, double duration)
{
    const QString elapsed = formatTime(time);
    const QString total = formatTime(duration);
    const double fraction = playbackProgress(time, duration);
    // Compares what is shown, not the raw times, so a call that changes neither text nor fraction
    // causes no repaint.
    if (elapsed == m_elapsed && total == m_total && fraction == m_fraction)
        return;
    m_elapsed = elapsed;
    m_total = total;
    m_fraction = fraction;
    update();
}

void ProgressRowView::setSeasonal(bool seasonal)
{
    if (seasonal != m_seasonal) {
        m_seasonal = seasonal;
        update();
    }
}

QRectF ProgressRowView::trackRect() const
{
    // Both sides reserve 26 + 34 + 10 = 70, so a row 400 wide has a track 260 wide. Below 140 the
    // width stops at 0 instead of going negative.
    const double left = kSideInset + kTimeWidth + kSpacing;
    const double w = qMax(0.0, double(width()) - 2 * left);
    return {left, (height() - kTrackHeight) / 2, w, kTrackHeight};
}

void ProgressRowView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor textColor = m_seasonal ? ShopPalette::white(0.68) : ShopPalette::mutedText();
    p.setFont(uiFont(10.5, QFont::Medium));
    p.setPen(textColor);
    const QRectF track = trackRect();
    // Equal-width digits keep the times from jittering as they count.
    drawMonospacedDigits(p, QRectF(kSideInset, 0, kTimeWidth, height()), m_elapsed, Qt::AlignRight | Qt::AlignVCenter);
    drawMonospacedDigits(p, QRectF(track.right() + kSpacing, 0, kTimeWidth, height()), m_total,
                         Qt::AlignLeft | Qt::AlignVCenter);
    p.fillPath(capsulePath(track), m_seasonal ? ShopPalette::white(0.22) : ShopPalette::ink(0.09));
    const double fill = track.width() * m_fraction;
    if (fill > 0) {
        const QRectF filled(track.left(), track.top(), fill, track.height());
        QLinearGradient gradient(track.topLeft(), track.topRight());
        gradient.setColorAt(0, ShopPalette::hex("#FF8C42"));
        gradient.setColorAt(1, ShopPalette::hex("#FF3D63"));
        gradient.setCoordinateMode(QGradient::LogicalMode);
        // The gradient spans the filled part, not the whole track, so its end colour sits at the
        // play position.
        gradient.setStart(filled.topLeft());
        gradient.setFinalStop(filled.topRight());
        p.fillPath(capsulePath(filled), gradient);
    }
}

void ProgressRowView::mouseReleaseEvent(QMouseEvent* event)
{
    // The callback gets x relative to the track: in a row 400 wide, a click at 200 reports 130 of
    // 260.
    const QRectF track = trackRect();
    // The whole height of the row over the track is its hit area.
    if (event->button() == Qt::LeftButton && event->position().x() >= track.left()
        && event->position().x() <= track.right() && m_onSeek)
        m_onSeek(event->position().x() - track.left(), track.width());
}

} // namespace halvane
