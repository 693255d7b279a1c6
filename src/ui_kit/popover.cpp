/*
 * Sizes a pop-up card from its content, works out where it and its arrow go, and paints card,
 * arrow and shadow in one translucent window. The pure geometry in place() feeds showFor(), which
 * stores the arrow's side and offset for cardRect() and paintEvent() to read. Content and margin
 * are measured only in showFor(), so changes to them while the window is open wait for the next
 * call.
 */
#include "ui_kit/popover.h"

#include "ui_kit/continuous_corners.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/translucent_window_shaper.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace halvane {

Popover::Popover(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    // Without this the shadow margin and the space beside the arrow would paint as an opaque
    // rectangle.
    setAttribute(Qt::WA_TranslucentBackground, true);
    m_shaper = new TranslucentWindowShaper(*this);
}

void Popover::setContent(QWidget* content)
{
    // Passing the current content again must not delete it; a replaced widget goes through the
    // event loop, so it may still be on the call stack.
    if (m_content && m_content != content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        content->setParent(this);
}

void Popover::setFillColor(const QColor& color)
{
    m_fill = color;
    update();
}

void Popover::setContentMargin(int margin)
{
    m_margin = qMax(0, margin);
}

QSize Popover::cardSize() const
{
    // A widget without a layout hints (-1, -1); the minimum size lifts that to at least zero.
    const QSize content = m_content ? m_content->sizeHint().expandedTo(m_content->minimumSize()) : QSize(0, 0);
    return content + QSize(2 * m_margin, 2 * m_margin);
}

Popover::Placement Popover::place(const QRect& anchorRect, QSize cardSize, const QRect& screen)
{
    const int outerW = cardSize.width() + 2 * kShadowMargin;
    const int outerH = cardSize.height() + kArrowHeight + 2 * kShadowMargin;
    const bool roomBelow = anchorRect.bottom() + outerH <= screen.bottom() - kScreenPadding;
    const bool roomAbove = anchorRect.top() - outerH >= screen.top() + kScreenPadding;
    // Below wins when neither side has room.
    const ArrowEdge edge = (roomBelow || !roomAbove) ? ArrowEdge::Top : ArrowEdge::Bottom;
    int x = anchorRect.center().x() - outerW / 2;
    // The transparent margin may hang past the padding, so the card itself keeps 8 pixels from the
    // edge. The qMax keeps the upper bound from dropping under the lower one for a window wider
    // than the screen.
    x = qBound(screen.left() + kScreenPadding - kShadowMargin, x,
               qMax(screen.left(), screen.right() - kScreenPadding + kShadowMargin - outerW + 1));
    const int y = edge == ArrowEdge::Top ? anchorRect.bottom() + 1 - kShadowMargin + 2
                                         : anchorRect.top() - outerH + kShadowMargin - 2;
    // Keeps the arrow's base off the rounded corners: 14 + 12 + 9 = 35. With a screen starting at
    // 0, a 228 wide window and an anchor centred at 10, x stops at -6 and the tip moves from 16 to
    // 35, no longer over the centre.
    const int minArrow = kShadowMargin + kCornerRadius + kArrowWidth / 2;
    const int arrowX = qBound(minArrow, anchorRect.center().x() - x, qMax(minArrow, outerW - minArrow));
    return {QRect(x, y, outerW, outerH), edge, arrowX};
}

void Popover::showFor(QWidget* anchor)
{
    const QSize card = cardSize();
    QRect anchorRect(anchor ? anchor->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0), anchor ? anchor->size() : QSize());
    QScreen* screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const Placement placement = place(anchorRect, card, available);
    // The edge and the geometry come before cardRect(), which reads both.
    m_edge = placement.edge;
    m_arrowX = placement.arrowX;
    setGeometry(placement.geometry);
    if (m_content) {
        const QRect inner = cardRect().adjusted(m_margin, m_margin, -m_margin, -m_margin);
        m_content->setGeometry(inner);
        m_content->show();
    }
    show();
    if (m_binding)
        m_binding(true);
}

QRect Popover::cardRect() const
{
    const QRect outer = rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    return m_edge == ArrowEdge::Top ? outer.adjusted(0, kArrowHeight, 0, 0) : outer.adjusted(0, 0, 0, -kArrowHeight);
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF card = QRectF(cardRect());
    ShadowCache::shared().drawShadow(painter, card, kCornerRadius, QColor(0, 0, 0, 46), 10, QPointF(0, 4));
    QPainterPath shape = continuousRoundedRect(card, kCornerRadius);
    QPainterPath arrow;
    const qreal tipX = m_arrowX;
    const qreal half = kArrowWidth / 2.0;
    if (m_edge == ArrowEdge::Top) {
        // The base sinks one pixel into the card so the union leaves no seam; one fill also keeps
        // a translucent colour from doubling where they overlap.
        arrow.moveTo(tipX - half, card.top() + 1);
        arrow.lineTo(tipX, card.top() - kArrowHeight);
        arrow.lineTo(tipX + half, card.top() + 1);
    } else {
        arrow.moveTo(tipX - half, card.bottom() - 1);
        arrow.lineTo(tipX, card.bottom() + kArrowHeight);
        arrow.lineTo(tipX + half, card.bottom() - 1);
    }
    arrow.closeSubpath();
    painter.fillPath(shape.united(arrow), m_fill);
}

void Popover::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_shaper->refresh();
}

void Popover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The flag is already false when closed() handlers run.
    if (m_binding)
        m_binding(false);
    Q_EMIT closed();
}

} // namespace halvane
