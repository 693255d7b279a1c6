/*
 * A round arrow button that passes presses to m_hold and paints itself from a cached picture.
 * Mouse events set the hover and press flags and start eased values, whose changes ask for a
 * repaint. The paint redraws the picture only when its Look differs from the cached one, then
 * draws it at the row's opacity. Whether the arrow is disabled is kept in m_hold alone, and hiding
 * the widget cancels the hold and puts the look back to rest.
 */
#include "shop/stage_arrow_button.h"

#include "ui_kit/banded_paint.h"
#include "ui_kit/ease_curve.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace halvane {

namespace {

constexpr double kHoverEaseSeconds = 0.14;
constexpr double kPressEaseSeconds = 0.1;
constexpr double kPressedScale = 0.92;
// The disc grows past kDiameter by 6 percent, and the picture is only as large as the widget, so
// kMargin must leave room for this and the shadow.
constexpr double kHoveredScale = 1.06;
constexpr double kSymbolSize = 17;
constexpr int kBandRows = 48;
const QColor kInk(0x0F, 0x17, 0x2A);
const QColor kChevron(0x1E, 0x29, 0x3B);

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

} // namespace

StageArrowButton::StageArrowButton(Scheduler& scheduler, int direction, StageArrowHold::Actions actions,
                                   QWidget* parent)
    : QWidget(parent)
    , m_direction(direction)
    , m_hold(scheduler, direction, std::move(actions))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    // Several values may run at once; Qt merges their update() calls into one paint.
    for (AnimatedValue* v : {&m_scale, &m_hoverMix, &m_pressMix})
        v->setOnChange([this] { update(); });
    // The fixed size matters to the cache: Look does not hold the size, so a resize alone would
    // not redraw the picture.
    setFixedSize(sizeHint());
}

QSize StageArrowButton::sizeHint() const
{
    const int side = int(kDiameter) + 2 * kMargin;
    return {side, side};
}

void StageArrowButton::setArrowDisabled(bool disabled)
{
    if (disabled == m_hold.isDisabled())
        return;
    m_hold.setDisabled(disabled);
    update();
}

void StageArrowButton::setRowOpacity(double opacity)
{
    m_rowOpacity = opacity;
    // Untouchable while hidden, but never in the middle of a press.
    setAttribute(Qt::WA_TransparentForMouseEvents, opacity <= 0.01 && !m_pressing);
    update();
}

// Measured against the unscaled disc, so the target does not grow or shrink with the animation.
// The corners of the square widget miss.
bool StageArrowButton::hitsDisc(QPointF point) const
{
    const QPointF centre = QRectF(rect()).center();
    return QLineF(centre, point).length() <= kDiameter / 2;
}

void StageArrowButton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_hoverMix.animateTo(hovered ? 1 : 0, EaseCurve::easeOut(kHoverEaseSeconds));
    // A press outranks hover: while pressed the target stays 0.92 as the pointer enters or leaves.
    m_scale.animateTo(m_pressing ? kPressedScale : (hovered ? kHoveredScale : 1),
                      EaseCurve::easeOut(kHoverEaseSeconds));
}

void StageArrowButton::setPressing(bool pressing)
{
    m_pressing = pressing;
    m_pressMix.animateTo(pressing ? 1 : 0, EaseCurve::easeOut(kPressEaseSeconds));
    // On release the scale goes to 1.06 if the pointer is still over the arrow, else to 1.
    m_scale.animateTo(pressing ? kPressedScale : (m_hovered ? kHoveredScale : 1),
                      EaseCurve::easeOut(kPressEaseSeconds));
}

void StageArrowButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !hitsDisc(event->position()))
        return QWidget::mousePressEvent(event);
    // Returning without the base handler leaves the event accepted, so a click on a disabled arrow
    // does not pass on to the parent. A click off the disc does, through the base handler.
    if (m_hold.isDisabled())
        return;
    // Set before the hold starts, so a setRowOpacity() call during the press already sees
    // m_pressing and keeps the mouse.
    setPressing(true);
    m_hold.press();
}

void StageArrowButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Runs for a left release even if no press was started here, so the hold must accept a release
    // on its own.
    m_hold.release();
    if (m_pressing)
        setPressing(false);
}

void StageArrowButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void StageArrowButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void StageArrowButton::hideEvent(QHideEvent* event)
{
    // The release of a hold never comes to a hidden arrow.
    m_hold.cancel();
    m_pressing = false;
    m_hovered = false;
    // Set at once, not eased, so the arrow is at rest when it is next shown.
    m_pressMix.setImmediately(0);
    m_hoverMix.setImmediately(0);
    m_scale.setImmediately(1);
    QWidget::hideEvent(event);
}

bool StageArrowButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = m_direction < 0 ? QStringLiteral("轻点上一张 / 长按向左高速翻唱片")
                                            : QStringLiteral("轻点下一张 / 长按向右高速翻唱片");
        QToolTip::showText(help->globalPos(), plainToolTip(tip), this);
        return true;
    }
    return QWidget::event(event);
}

void StageArrowButton::paintEvent(QPaintEvent*)
{
    // Faded out with the row: nothing to draw.
    if (m_rowOpacity <= 0.001)
        return;
    QPainter p(this);
    // Opacity is applied here and is not part of Look, so fading the row reuses the picture.
    p.setOpacity(m_rowOpacity);
    const QPixmap& shown = picture(devicePixelRatioF());
    // In bands, so that no fill goes to Qt's thread pool (at two device
    // pixels a point the picture has more rows than one fill hands over).
    paintInBands(p, rect(), kBandRows, [&] { p.drawPixmap(0, 0, shown); });
}

StageArrowButton::Look StageArrowButton::currentLook(qreal dpr) const
{
    return {m_scale.value(), m_hoverMix.value(), m_pressMix.value(), m_hold.isDisabled(), dpr};
}

const QPixmap& StageArrowButton::picture(qreal dpr)
{
    // The stage under the arrow repaints on every frame of a step, and the
    // arrow with it; its look changes only with hover, press and the ends.
    const Look look = currentLook(dpr);
    // During an ease each new value redraws the picture; a still arrow reuses it. The returned
    // reference is to the member, so its content changes with the next redraw.
    if (m_picture.isNull() || !(look == m_pictureLook)) {
        m_picture = drawPicture(look);
        m_pictureLook = look;
        ++m_picturesDrawn;
    }
    return m_picture;
}

QPixmap StageArrowButton::drawPicture(const Look& look) const
{
    // Sized in device pixels: at a ratio of 2 it has twice the widget's width and height, while
    // the painter below still works in widget units.
    QPixmap picture(size() * look.dpr);
    picture.setDevicePixelRatio(look.dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Multiplies every alpha below: the disabled chevron's 0.22 ends up near 0.08.
    p.setOpacity(look.disabled ? 0.35 : 1.0);
    const QPointF centre = QRectF(rect()).center();
    // With the origin at the centre, scaling keeps the disc in place.
    p.translate(centre);
    p.scale(look.scale, look.scale);
    const QRectF disc(-kDiameter / 2, -kDiameter / 2, kDiameter, kDiameter);
    ShadowCache::shared().drawShadow(p, disc, kDiameter / 2, withAlpha(kInk, 0.11), 12, {0, 5});
    // Hover lifts the fill from 0.84 to 0.94 and press takes it the rest of the way to 0.98. Half
    // of each: 0.89, then 0.89 + 0.09 * 0.5 = 0.935.
    const double fill = 0.84 + (0.94 - 0.84) * look.hover;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, fill + (0.98 - fill) * look.press));
    p.drawEllipse(disc);
    const double lineWidth = 0.9;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(kInk, 0.08 + 0.06 * look.hover), lineWidth));
    // Inset by half the line width, so the stroke's outer edge meets the disc's edge instead of
    // spilling over it.
    p.drawEllipse(disc.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2));
    drawSymbol(p, m_direction < 0 ? Symbol::ChevronLeft : Symbol::ChevronRight, {0, 0}, kSymbolSize, QFont::Bold,
               withAlpha(kChevron, look.disabled ? 0.22 : 0.88));
    return picture;
}

} // namespace halvane
