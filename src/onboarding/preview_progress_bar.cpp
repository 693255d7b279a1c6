/*
 * Draws a playback row, two times with a bar between them, and turns a left click on the bar into
 * a seek request. The setters store state and schedule a repaint; painting and hit testing both
 * take their geometry from barRect(), so a click lands where the fill shows it. A click changes no
 * time here: the fill moves only when setTimes() brings new values.
 */
#include "onboarding/preview_progress_bar.h"

#include "model/time_text.h"

#include "onboarding/onboarding_style.h"
#include "onboarding/preview_carousel.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/text_helpers.h"

#include <QMouseEvent>
#include <QPainter>

namespace halvane {

using OnboardingStyle::color;

PreviewProgressBar::PreviewProgressBar(QWidget* parent) : QWidget(parent)
{
    setMaximumWidth(kMaxWidth);
    setFixedHeight(18);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PreviewProgressBar::setTimes(double currentTime, double duration)
{
    m_currentTime = currentTime;
    m_duration = duration;
    update();
}

void PreviewProgressBar::setSeasonal(bool seasonal)
{
    m_seasonal = seasonal;
    update();
}

QString PreviewProgressBar::elapsedText() const { return formatTime(m_currentTime); }
QString PreviewProgressBar::totalText() const { return formatTime(m_duration); }

// The hit area is as tall as the widget, though only kBarHeight of it is painted. Each side gives
// up 34 + 10 = 44 pixels, so a row of 680 leaves a bar 592 wide; below 88 pixels the width stays
// at zero.
QRectF PreviewProgressBar::barRect() const
{
    const double left = kTimeWidth + kSpacing;
    return QRectF(left, 0, std::max(0.0, width() - 2 * left), height());
}

void PreviewProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(uiFont(10.5, QFont::Medium));
    p.setPen(m_seasonal ? QColor(255, 255, 255, 153) : OnboardingStyle::readableInk(color("#94A3B8")));
    drawMonospacedDigits(p, QRectF(0, 0, kTimeWidth, height()), elapsedText(), Qt::AlignRight | Qt::AlignVCenter);
    drawMonospacedDigits(p, QRectF(width() - kTimeWidth, 0, kTimeWidth, height()), totalText(),
                         Qt::AlignLeft | Qt::AlignVCenter);
    const QRectF hit = barRect();
    const QRectF bar(hit.left(), hit.center().y() - kBarHeight / 2, hit.width(), kBarHeight);
    p.fillPath(capsulePath(bar), m_seasonal ? QColor(255, 255, 255, 41) : color("#0F172A", 0.09));
    const double fraction = playbackProgress(m_currentTime, m_duration);
    if (fraction > 0) {
        const QRectF played(bar.left(), bar.top(), bar.width() * fraction, bar.height());
        p.fillPath(capsulePath(played), OnboardingStyle::accentGradient(played));
    }
}

void PreviewProgressBar::mousePressEvent(QMouseEvent* event)
{
    const QRectF bar = barRect();
    // An empty rectangle contains no point, so a row too narrow for a bar sends no request and the
    // width sent is above zero.
    if (event->button() == Qt::LeftButton && bar.contains(event->position()))
        Q_EMIT seekRequested(event->position().x() - bar.left(), bar.width());
}

} // namespace halvane
