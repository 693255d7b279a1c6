/*
 * A button that leaves its looks to a supplied painter and handles hover, press, click and tooltip
 * itself. Mouse events pass through `hitTest`, so only the chosen shape reacts, and end in
 * `setHovered` or `setPressed`, which store the state, ask for a repaint and then signal.
 */
#include "ui_kit/painted_button.h"

#include "ui_kit/banded_paint.h"
#include "ui_kit/text_helpers.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace halvane {

namespace {

// Device rows per band of a button's paint.
constexpr int kBandRows = 12;

} // namespace

PaintedButton::PaintedButton(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
}

void PaintedButton::setPainter(Painter painter)
{
    m_painter = std::move(painter);
    update();
}

bool PaintedButton::hitTest(QPointF point) const
{
    const QRectF bounds = QRectF(rect());
    if (!bounds.contains(point))
        return false;
    const QPointF d = point - bounds.center();
    switch (m_shape) {
    case HitShape::Rect:
        return true;
    case HitShape::Circle: {
        const qreal r = qMin(bounds.width(), bounds.height()) / 2.0;
        return d.x() * d.x() + d.y() * d.y() <= r * r;
    }
    case HitShape::Capsule: {
        // Measures the distance to the capsule's middle line. For 40 × 20, r = 10 and halfX = 10;
        // a point 18 right and 6 down of the centre leaves dx = 8 and dy = 6, and 64 + 36 = 100
        // just hits.
        const qreal r = qMin(bounds.width(), bounds.height()) / 2.0;
        const qreal halfX = qMax<qreal>(0.0, bounds.width() / 2.0 - r);
        const qreal halfY = qMax<qreal>(0.0, bounds.height() / 2.0 - r);
        const qreal dx = qMax<qreal>(0.0, qAbs(d.x()) - halfX);
        const qreal dy = qMax<qreal>(0.0, qAbs(d.y()) - halfY);
        return dx * dx + dy * dy <= r * r;
    }
    }
    return true;
}

void PaintedButton::paintButton(QPainter& painter, const QRectF& bounds, State state)
{
    if (m_painter)
        m_painter(painter, bounds, state);
}

bool PaintedButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (m_toolTip.isEmpty() || !hitTest(help->pos())) {
            QToolTip::hideText();
            // Ignoring the event lets Qt offer the tooltip to the parent.
            event->ignore();
            return true;
        }
        QToolTip::showText(help->globalPos(), plainToolTip(m_toolTip), this);
        return true;
    }
    return QWidget::event(event);
}

void PaintedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // In bands: a round button's antialiased edge makes many pieces a row,
    // and a fill of many goes to Qt's thread pool, which the frame then
    // waits for (bars repaint their buttons on every step of the shelf).
    paintInBands(painter, rect(), kBandRows, [&] { paintButton(painter, QRectF(rect()), state()); });
}

void PaintedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !hitTest(event->position())) {
        event->ignore();
        return;
    }
    setPressed(true);
}

void PaintedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // Released before `clicked`, so its receivers find the button no longer pressed. A release off
    // the shape ends the press without a click.
    setPressed(false);
    if (hitTest(event->position()))
        Q_EMIT clicked();
}

void PaintedButton::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(hitTest(event->position()));
}

void PaintedButton::leaveEvent(QEvent*)
{
    setHovered(false);
}

void PaintedButton::hideEvent(QHideEvent*)
{
    // A button hidden in mid-press may get no release or leave event; without this reset it would
    // come back looking pressed or hovered.
    setPressed(false);
    setHovered(false);
}

void PaintedButton::setHovered(bool hovered)
{
    // Callers may repeat a state freely: only a real change repaints and signals.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
    Q_EMIT hoveredChanged(hovered);
}

void PaintedButton::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
    Q_EMIT pressedChanged(pressed);
}

} // namespace halvane
