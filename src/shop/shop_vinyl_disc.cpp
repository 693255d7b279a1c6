/*
 * Paints a turning record in two layers: a shadow that stays put and a cached picture of the disc
 * that is rotated over it. paint() draws the shadow first, then asks record() for the picture at
 * the painter's pixel ratio; record() runs compose() when its one stored picture does not fit the
 * request. compose() works in plain disc coordinates from 0 to kDiameter and relies on record()
 * having shifted the painter past the transparent rim. The shadow constants are shared by paint()
 * and paintedRect(), so the reported area follows what is drawn.
 */
#include "shop/shop_vinyl_disc.h"

#include "model/color_hex.h"
#include "shop/shop_palette.h"
#include "ui_kit/clockwise_angles.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/turned_picture.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace halvane {

namespace {

constexpr double kRadius = ShopVinylDisc::kDiameter / 2;
constexpr double kLabelDiameter = 84;
constexpr double kLabelHighlightDiameter = 66;
constexpr double kSpindleDiameter = 13;
constexpr double kShadowBlur = 18;
constexpr QPointF kShadowOffset{6, 10};

// Measured from the square's edge, so a larger value gives a smaller circle with the same centre:
// inset(22) is 224 wide and has a radius of 112.
QRectF inset(double by)
{
    return QRectF(by, by, ShopVinylDisc::kDiameter - 2 * by, ShopVinylDisc::kDiameter - 2 * by);
}

// Turns a diameter into the matching inset: 84 gives (268 - 84) / 2 = 92, a square from 92 to 176.
QRectF centred(double diameter)
{
    return inset((ShopVinylDisc::kDiameter - diameter) / 2);
}

void arc(QPainter& p, const QRectF& circle, double from, double to, const QColor& color, double width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock, so the
    // clockwise ends must be converted before they reach it.
    const ArcSpan span = clockwiseArc(from, to);
    p.drawArc(circle, span.start, span.span);
}

void paintBody(QPainter& p)
{
    const QPointF centre(kRadius, kRadius);
    QRadialGradient base(centre, kRadius);
    // Gradient stops are fractions of the radius: 28 / 134 is about 0.21, and the darkest stop
    // lies halfway from there to the edge, at about 0.60.
    const double inner = 28 / kRadius;
    base.setColorAt(0, ShopPalette::hex("#282C36"));
    base.setColorAt(inner, ShopPalette::hex("#282C36"));
    base.setColorAt(inner + (1 - inner) / 2, ShopPalette::hex("#0F1116"));
    base.setColorAt(1, ShopPalette::hex("#1B1E26"));
    p.setPen(Qt::NoPen);
    p.setBrush(base);
    p.drawEllipse(inset(0));
    for (int i = 0; i < 8; ++i) {
        // An inner stroke of 0.9: the circle inset by half the line.
        p.setPen(QPen(ShopPalette::white(i % 2 == 0 ? 0.1 : 0.045), 0.9, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // The insets run from 12.45 to 82.45, so the innermost groove has a radius of 51.55 and
        // stays clear of the label, whose radius is 42.
        p.drawEllipse(inset(12 + 10 * i + 0.45));
    }
    // The two bands peak at 0.1 and 0.6, half a turn apart. Both ends of the circle are
    // transparent, so no seam shows where it closes.
    QConicalGradient sheen(centre, 0);
    sheen.setStops(clockwiseConicalStops({{0, Qt::transparent},
                                          {0.1, ShopPalette::white(0.26)},
                                          {0.16, ShopPalette::white(0.06)},
                                          {0.24, Qt::transparent},
                                          {0.5, Qt::transparent},
                                          {0.6, ShopPalette::white(0.2)},
                                          {0.66, ShopPalette::white(0.05)},
                                          {0.74, Qt::transparent},
                                          {1, Qt::transparent}}));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawEllipse(inset(0));
    arc(p, inset(22), 0.04, 0.17, ShopPalette::white(0.24), 1.4);
    arc(p, inset(44), 0.54, 0.65, ShopPalette::white(0.18), 1.2);
    arc(p, inset(66), 0.28, 0.36, ShopPalette::white(0.16), 1.1);
}

} // namespace

// The order is the stacking: the label covers the middle of the body, and the spindle goes last,
// over the label.
void ShopVinylDisc::compose(QPainter& p, const QString& labelHex, bool seasonal)
{
    p.setRenderHint(QPainter::Antialiasing);
    paintBody(p);
    const QRectF label = centred(kLabelDiameter);
    QLinearGradient labelFill(label.topLeft(), label.bottomRight());
    labelFill.setColorAt(0, colorFromHex(labelHex));
    labelFill.setColorAt(1, ShopPalette::accent());
    p.setPen(Qt::NoPen);
    p.setBrush(labelFill);
    p.drawEllipse(label);
    arc(p, centred(kLabelHighlightDiameter), 0.08, 0.42, ShopPalette::white(0.45), 1.4);
    p.setPen(QPen(ShopPalette::black(0.25), 1, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Half the one-point pen is taken off each side, so the rim lies within the label's edge.
    p.drawEllipse(label.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(seasonal ? ShopPalette::ink() : ShopPalette::hex("#F6F8FC"));
    p.drawEllipse(centred(kSpindleDiameter));
}

QPixmap ShopVinylDisc::record(const QString& labelHex, bool seasonal, qreal dpr)
{
    const QString key = QStringLiteral("%1|%2|%3").arg(labelHex).arg(seasonal).arg(dpr);
    // One picture is kept, so a change of colour, theme or pixel ratio replaces it, and
    // alternating between two labels would compose on every call.
    if (key != m_key || m_record.isNull()) {
        QPixmap picture(TurnedPicture::pixelSize(kDiameter, dpr));
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.translate(TurnedPicture::kRim, TurnedPicture::kRim);
        compose(p, labelHex, seasonal);
        // The painter must let go of the picture before it is stored and shared.
        p.end();
        m_record = picture;
        m_key = key;
    }
    return m_record;
}

QRectF ShopVinylDisc::paintedRect(QPointF topLeft)
{
    const QRectF square(topLeft, QSizeF(kDiameter, kDiameter));
    const qreal margin = ShadowCache::shadowMargin(kShadowBlur);
    // The shadow is offset by (6, 10), so its blurred bounds are not centred on the disc; the
    // union keeps the square covered whatever the margin is.
    return square.united(square.translated(kShadowOffset).adjusted(-margin, -margin, margin, margin));
}

void ShopVinylDisc::paint(QPainter& painter, QPointF topLeft, double angle, const QString& labelHex, bool seasonal)
{
    const QRectF square(topLeft, QSizeF(kDiameter, kDiameter));
    // Drawn outside the rotation, so the shadow keeps falling to the lower right while the disc
    // turns.
    ShadowCache::shared().drawShadow(painter, square, kRadius, ShopPalette::black(0.32), kShadowBlur, kShadowOffset);
    TurnedPicture::draw(painter, record(labelHex, seasonal, painter.device()->devicePixelRatioF()), square.center(),
                        angle);
}

} // namespace halvane
