/*
 * Draws twelve spokes of graded opacity and turns the gradient by a timer that runs only from a
 * show event to the next hide event, so a hidden spinner wakes nothing.
 */
#include "onboarding/busy_spinner.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace halvane {

BusySpinner::BusySpinner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusySpinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Zero stands for no timer, so a repeated show event keeps the running one.
    if (!m_timer)
        m_timer = startTimer(kFrameMs);
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void BusySpinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    m_step = (m_step + 1) % 12;
    update();
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center() + QPointF(0.5, 0.5);
    const qreal outer = width() / 2.0 - 1;
    const qreal inner = outer * 0.5;
    for (int i = 0; i < 12; ++i) {
        QColor c = m_color;
        // The spoke at m_step is the faintest and the one before it is opaque. With m_step 3, i =
        // 3 gives 0 and alpha 0.15, while i = 2 gives 11 and alpha 1. Adding 12 keeps the
        // remainder from going negative.
        c.setAlphaF(float(0.15 + 0.85 * ((i - m_step + 12) % 12) / 11.0));
        QPen pen(c, 2.2, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const double angle = i * M_PI / 6;
        const QPointF dir(std::sin(angle), -std::cos(angle));
        p.drawLine(centre + dir * inner, centre + dir * outer);
    }
}

} // namespace halvane
