/*
 * Paints the panel's shadow, fill and inner border, and derives the painted shape and the content
 * margins from the same shadow margin so that they stay in step.
 */
#include "onboarding/card_frame.h"

#include "ui_kit/continuous_corners.h"
#include "ui_kit/shadow_cache.h"

#include <QPainter>
#include <QVBoxLayout>

namespace halvane {

CardFrame::CardFrame(const Look& look, QWidget* parent) : QWidget(parent), m_look(look) {}

void CardFrame::setLook(const Look& look)
{
    m_look = look;
    update();
}

int CardFrame::shadowMargin() const
{
    return m_look.shadow ? int(m_look.shadowRadius) : 0;
}

QVBoxLayout* CardFrame::makeColumn(int padding, int spacing)
{
    auto* column = new QVBoxLayout(this);
    const int m = shadowMargin();
    // The shadow falls downwards, so the top gets half the margin and the bottom one and a half. A
    // shadow radius of 16 with padding 10 gives 26 at the sides, 18 above and 34 below. The
    // margins are computed once, and a later setLook() does not move them.
    column->setContentsMargins(m + padding, m / 2 + padding, m + padding, m * 3 / 2 + padding);
    column->setSpacing(spacing);
    return column;
}

void CardFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int margin = shadowMargin();
    const QRectF shape = QRectF(rect()).adjusted(margin, margin / 2.0, -margin, -margin * 1.5);
    const double radius = m_look.capsule ? shape.height() / 2 : m_look.radius;
    if (m_look.shadow)
        ShadowCache::shared().drawShadow(p, shape, radius, *m_look.shadow, m_look.shadowRadius, {0, m_look.shadowY});
    const QPainterPath path = m_look.capsule ? capsulePath(shape) : continuousRoundedRect(shape, radius);
    p.fillPath(path, m_look.fill);
    if (m_look.borderWidth > 0)
        strokeInside(p, shape, radius, QPen(m_look.border, m_look.borderWidth));
}

} // namespace halvane
