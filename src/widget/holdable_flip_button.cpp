/*
 * Paints a round button and feeds its mouse events to the press logic, which chooses between a
 * step and a rapid run. Two states run side by side: the base button's pressed state drives the
 * shrink and fill animation, while the logic drives the actions. The handlers keep the two
 * together, and events that end a press without a release go through cancelPress(), which clears
 * both.
 */
#include "widget/holdable_flip_button.h"

#include "ui_kit/symbols.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace halvane {

namespace {

constexpr double kSymbolOpacity = 0.92;
constexpr double kPressedFillOpacity = 0.28;
constexpr double kRestFillOpacity = 0.001;

} // namespace

HoldableFlipButton::HoldableFlipButton(const QString& systemName, int direction, HoldFlipActions actions,
                                       qreal iconSize, qreal hitSize, Scheduler& scheduler, QWidget* parent)
    : PaintedButton(parent)
    , m_systemName(systemName)
    , m_iconSize(iconSize)
    , m_hitSize(hitSize)
    , m_logic(direction, std::move(actions), scheduler)
{
    setHitShape(HitShape::Circle);
    setToolTipText(toolTipFor(direction));
    // Rounded up so that a fractional circle still fits: 24 stays 24, 24.5 becomes 25.
    const int side = int(std::ceil(hitSize));
    setFixedSize(side, side);
    m_press.setOnChange([this] { update(); });
    connect(this, &PaintedButton::pressedChanged, this, [this](bool pressed) {
        m_press.animateTo(pressed ? 1.0 : 0.0, EaseCurve::easeOut(kPressAnimationSeconds));
    });
}

HoldableFlipButton::~HoldableFlipButton()
{
    // The logic's own destructor would do the same; done here while the
    // widget is whole.
    m_logic.cancel();
}

QString HoldableFlipButton::toolTipFor(int direction)
{
    return direction > 0 ? QStringLiteral("轻点下一首 / 长按快速翻唱片") : QStringLiteral("轻点上一首 / 长按快速翻唱片");
}

QSize HoldableFlipButton::sizeHint() const
{
    const int side = int(std::ceil(m_hitSize));
    return {side, side};
}

void HoldableFlipButton::paintButton(QPainter& painter, const QRectF& bounds, State)
{
    const double p = m_press.value();
    // Press progress p blends both looks: at 0.5 the scale is 0.95 and the fill opacity 0.1405.
    const double scale = 1.0 + (kPressedScale - 1.0) * p;
    // The origin moves to the centre before scaling, so the button shrinks towards its middle and
    // everything below is drawn around (0, 0).
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    QColor fill(Qt::white);
    fill.setAlphaF(float(kRestFillOpacity + (kPressedFillOpacity - kRestFillOpacity) * p));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(0, 0), m_hitSize / 2.0, m_hitSize / 2.0);
    QColor glyph(Qt::white);
    glyph.setAlphaF(float(kSymbolOpacity));
    drawSymbol(painter, m_systemName, QPointF(0, 0), m_iconSize, QFont::DemiBold, glyph);
}

bool HoldableFlipButton::event(QEvent* event)
{
    // A press that loses the mouse or the window gets no release.
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate)
        cancelPress();
    return PaintedButton::event(event);
}

void HoldableFlipButton::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first because isPressed() is read right after it to decide whether the
    // logic hears of the press.
    PaintedButton::mousePressEvent(event);
    if (isPressed())
        m_logic.pressBegan();
}

void HoldableFlipButton::mouseReleaseEvent(QMouseEvent* event)
{
    // After a cancelled press isPressing() is false, so a late release gives no step.
    if (event->button() == Qt::LeftButton && m_logic.isPressing())
        m_logic.pressEnded();
    PaintedButton::mouseReleaseEvent(event);
}

void HoldableFlipButton::mouseMoveEvent(QMouseEvent* event)
{
    // A move without the button held means its release went elsewhere.
    if (m_logic.isPressing() && !(event->buttons() & Qt::LeftButton))
        cancelPress();
    PaintedButton::mouseMoveEvent(event);
}

void HoldableFlipButton::hideEvent(QHideEvent* event)
{
    cancelPress();
    PaintedButton::hideEvent(event);
}

void HoldableFlipButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        cancelPress();
    PaintedButton::changeEvent(event);
}

void HoldableFlipButton::cancelPress()
{
    // With no press in progress this calls no action, so overlapping events, such as a lost grab
    // followed by a hide, end a rapid run only once.
    m_logic.cancel();
    clearPress();
}

} // namespace halvane
