/*
 * Shows a message as a capsule that scales and fades with one animated value between 0 and 1.
 * setMessage() starts the animation, whose changes emit a signal and request a repaint;
 * paintEvent() then takes the place from capsuleRect(), which asks for the buttons' positions anew
 * on each call. The text shown is kept apart from the message set, so that it can outlive it
 * during the fade-out.
 */
#include "widget/hud_capsule_view.h"

#include "ui_kit/color_scheme.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/text_helpers.h"

#include <QPainter>

#include <algorithm>

namespace halvane {

namespace {

constexpr double kBorderWidth = 0.8;
constexpr double kBorderOpacity = 0.22;
constexpr double kShadowOpacity = 0.3;
constexpr double kShadowRadius = 8;
constexpr double kShadowOffsetY = 4;
constexpr double kMaterialOpacity = 0.35;

} // namespace

HudCapsuleView::HudCapsuleView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    m_presence.setOnChange([this] {
        const double presence = m_presence.value();
        // Both tests are needed: presence can also be 0 while a new message is only starting to
        // appear, and its text must stay.
        if (presence <= 0 && m_message.isEmpty())
            m_shownText.clear();
        // It grows and fades: each frame has its own outline.
        Q_EMIT capsuleChanged();
        update();
    });
}

void HudCapsuleView::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    // Stored before the animation starts, because the change callback reads m_message to decide
    // whether the shown text may go.
    m_message = message;
    if (!message.isEmpty()) {
        m_shownText = message;
        m_presence.animateTo(1.0, EaseCurve::easeOut(kEnterSeconds));
    } else {
        m_presence.animateTo(0.0, EaseCurve::easeIn(kLeaveSeconds));
    }
    update();
    Q_EMIT capsuleChanged();
}

QRectF HudCapsuleView::capsuleRect() const
{
    if (m_shownText.isEmpty())
        return {};
    const QFont font = uiFont(kFontSize, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    // Besides the padding, 14 stays free on each side: in a view 300 wide the text gets at most
    // 248 and the capsule 272. A very narrow view gives 0, not a negative width.
    const double maxText = std::max(0.0, width() - 2 * (kPaddingH + 14));
    const double textWidth = std::min(metrics.horizontalAdvance(m_shownText), maxText);
    const QSizeF size(textWidth + 2 * kPaddingH, metrics.height() + 2 * kPaddingV);
    QRectF capsule((width() - size.width()) / 2, kTopInset, size.width(), size.height());
    // Each button in the way pushes it down below itself; one it then
    // reaches does the same.
    const QList<QRect> buttons = buttonsToKeepClear ? buttonsToKeepClear() : QList<QRect>();
    // A pass repeats after a move because the new place may meet a button already checked. Moves
    // only go down and touching edges do not intersect, so a button pushes at most once and the
    // loop ends. A button spanning y 10 to 34 puts the capsule's top at 40.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect& button : buttons) {
            const QRectF clear = QRectF(button).adjusted(-kButtonGap, -kButtonGap, kButtonGap, kButtonGap);
            if (clear.intersects(capsule)) {
                capsule.moveTop(clear.bottom());
                moved = true;
            }
        }
    }
    return capsule;
}

void HudCapsuleView::paintEvent(QPaintEvent*)
{
    const double presence = m_presence.value();
    const QRectF capsule = capsuleRect();
    if (presence <= 0 || capsule.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(std::clamp(presence, 0.0, 1.0));
    const double scale = kHiddenScale + (1 - kHiddenScale) * presence;
    // Moving to the centre and back makes the scale act around the capsule's middle; at presence
    // 0.5 it is 0.96.
    painter.translate(capsule.center());
    painter.scale(scale, scale);
    painter.translate(-capsule.center());

    const double radius = capsule.height() / 2;
    ShadowCache::shared().drawShadow(painter, capsule, radius, QColor::fromRgbF(0, 0, 0, kShadowOpacity),
                                     kShadowRadius, {0, kShadowOffsetY});
    const QPainterPath shape = capsulePath(capsule);
    paintMaterial(painter, shape, Material::UltraThin, true);
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, kMaterialOpacity));
    strokeInside(painter, capsule, radius, QPen(QColor::fromRgbF(1, 1, 1, kBorderOpacity), kBorderWidth));

    painter.setPen(Qt::white);
    painter.setFont(uiFont(kFontSize, QFont::DemiBold));
    drawElidedText(painter, capsule.adjusted(kPaddingH, 0, -kPaddingH, 0), m_shownText, Qt::ElideRight,
                   Qt::AlignCenter);
}

} // namespace halvane
