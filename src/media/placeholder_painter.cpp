/*
 * Draws six fixed sleeve pictures with QPainter primitives, then adds two lines of text and a
 * frame. render() makes an image and hands it to paint(), which maps the target rectangle to a
 * 512-unit square, picks one picture function by design and draws the text on top. The pictures
 * are written in y-up coordinates and go through kCanvas to reach the painter's y-down ones. They
 * share a single painter, so a mode or clip that one of them changes must be put back before the
 * text is drawn.
 */
#include "media/placeholder_painter.h"

#include "media/cover_font.h"
#include "media/y_up_canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <initializer_list>

namespace halvane {

namespace {

// Shared by the helpers below: positions pass through point() or rect() here, so y = 0 is the
// bottom edge of the sleeve.
constexpr YUpCanvas kCanvas{PlaceholderPainter::kSize};

constexpr int kTitleFontSize = 24;
constexpr qreal kTitleKerning = 2.4;
constexpr int kSubtitleFontSize = 14;
constexpr qreal kSubtitleKerning = 1.2;
constexpr qreal kSubtitleAlpha = 0.75;
constexpr qreal kFrameAlpha = 0.14;
constexpr qreal kFrameWidth = 2;

QColor rgba(qreal r, qreal g, qreal b, qreal a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor white(qreal alpha = 1)
{
    return rgba(1, 1, 1, alpha);
}

// Fills the whole canvas with colours spread evenly from `from` to `to`
// (both in our y-up coordinates).
void fillLinear(QPainter& p, QPointF from, QPointF to, std::initializer_list<QColor> colors)
{
    QLinearGradient gradient(kCanvas.point(from.x(), from.y()), kCanvas.point(to.x(), to.y()));
    // Stops are spaced by the number of gaps, so three colours land at 0, 0.5 and 1. At least two
    // colours are needed, as one would make this divisor zero.
    const qreal last = qreal(colors.size() - 1);
    int i = 0;
    for (const QColor& color : colors)
        gradient.setColorAt(i++ / last, color);
    p.fillRect(QRectF(0, 0, kCanvas.size, kCanvas.size), gradient);
}

// A soft glow: `color` at the centre fading to transparent at `radius`.
void glow(QPainter& p, qreal cx, qreal cy, qreal radius, const QColor& color)
{
    const QPointF centre = kCanvas.point(cx, cy);
    QRadialGradient gradient(centre, radius);
    // The outer stop keeps the same red, green and blue and drops only the alpha, so the glow
    // fades without shifting to another colour.
    QColor clear = color;
    clear.setAlphaF(0);
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, radius, radius);
}

void fillEllipse(QPainter& p, const QRectF& rect, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(rect);
}

void fillTriangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& color)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(kCanvas.point(a.x(), a.y()));
    path.lineTo(kCanvas.point(b.x(), b.y()));
    path.lineTo(kCanvas.point(c.x(), c.y()));
    path.closeSubpath();
    p.fillPath(path, color);
}

void paintCityPopSunset(QPainter& p)
{
    fillLinear(p, {0, 512}, {512, 0}, {rgba(0.13, 0.08, 0.28), rgba(0.72, 0.23, 0.44), rgba(0.99, 0.62, 0.34)});

    // The disc clip is needed for the sun alone. Without the matching restore() the bars, the
    // ground and the text would be cut to the circle as well.
    p.save();
    QPainterPath sun;
    sun.addEllipse(kCanvas.rect(118, 132, 276, 276));
    p.setClipPath(sun);
    // Runs from the top of the disc, 132 + 276 = 408, to its bottom at 132.
    QLinearGradient sunGradient(kCanvas.point(256, 408), kCanvas.point(256, 132));
    sunGradient.setColorAt(0, rgba(1.0, 0.92, 0.56, 0.95));
    sunGradient.setColorAt(1, rgba(0.99, 0.36, 0.46, 0.92));
    p.fillRect(QRectF(0, 0, kCanvas.size, kCanvas.size), sunGradient);
    p.restore();

    // Six bars that get thinner as they rise: the first is at y = 138 with height 7, the last at y
    // = 228 with height 2.
    for (int i = 0; i <= 5; ++i)
        p.fillRect(kCanvas.rect(90, 138 + 18 * i, 332, 7 - i), rgba(0.13, 0.08, 0.28, 0.48));
    // Painted last so that it darkens the lowest part of the sun, which begins at 132, below the
    // top edge of this band at 140.
    p.fillRect(kCanvas.rect(0, 0, 512, 140), rgba(0.07, 0.05, 0.18, 0.85));
}

void paintMidnightJazz(QPainter& p)
{
    fillLinear(p, {0, 512}, {512, 0}, {rgba(0.04, 0.09, 0.18), rgba(0.07, 0.22, 0.39)});
    p.fillRect(kCanvas.rect(44, 120, 210, 340), rgba(0.17, 0.56, 0.88, 0.34));
    fillEllipse(p, kCanvas.rect(190, 165, 220, 220), rgba(0.95, 0.77, 0.36, 0.9));
    // Multiplying makes the second disc darken what lies under it instead of covering it. Normal
    // mode has to come back afterwards, since the text and frame use the same painter.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    fillEllipse(p, kCanvas.rect(110, 125, 210, 210), rgba(0.11, 0.35, 0.62, 0.8));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void paintNeonRain(QPainter& p)
{
    fillLinear(p, {0, 512}, {512, 0}, {rgba(0.04, 0.07, 0.12), rgba(0.06, 0.24, 0.29), rgba(0.13, 0.09, 0.24)});
    glow(p, 150, 340, 130, rgba(0.18, 0.89, 0.78, 0.45));
    glow(p, 370, 240, 150, rgba(0.56, 0.35, 0.98, 0.45));
    glow(p, 260, 180, 95, rgba(1.0, 0.38, 0.56, 0.4));

    // Set after the glows because glow() leaves the painter without a pen.
    p.setPen(QPen(white(0.16), 1.5));
    for (int i = 0; i <= 35; ++i) {
        // The remainders scatter the streaks without random numbers, so each rendering is
        // identical. For i = 11, x is 517 % 512 = 5 and y is 60 + 979 % 420 = 199; the streak then
        // runs 8 left and 44 down.
        const qreal x = (47 * i) % 512;
        const qreal y = 60 + (89 * i) % 420;
        p.drawLine(kCanvas.point(x, y), kCanvas.point(x - 8, y - 44));
    }
}

void paintAlpineFolk(QPainter& p)
{
    fillLinear(p, {0, 512}, {0, 0}, {rgba(0.95, 0.91, 0.83), rgba(0.89, 0.81, 0.69)});
    fillEllipse(p, kCanvas.rect(280, 290, 132, 132), rgba(0.84, 0.35, 0.24, 0.92));
    fillTriangle(p, {0, 120}, {175, 310}, {345, 120}, rgba(0.18, 0.31, 0.28, 0.92));
    fillTriangle(p, {150, 120}, {365, 270}, {512, 120}, rgba(0.12, 0.21, 0.20, 0.95));
    // Drawn over the mountains and 2 units higher than their base at 120, so no gap shows along
    // the join.
    p.fillRect(kCanvas.rect(0, 0, 512, 122), rgba(0.12, 0.21, 0.20));
}

void paintDreamShoegaze(QPainter& p)
{
    fillLinear(p, {0, 0}, {512, 512}, {rgba(0.24, 0.10, 0.28), rgba(0.82, 0.33, 0.54), rgba(0.45, 0.56, 0.92)});
    glow(p, 256, 280, 185, rgba(1.0, 0.85, 0.92, 0.5));
    glow(p, 170, 220, 120, rgba(0.98, 0.42, 0.68, 0.55));
    p.setPen(QPen(white(0.72), 3));
    p.setBrush(Qt::NoBrush);
    // The ring shares its centre, (256, 280), with the larger glow; moving one means moving the
    // other.
    p.drawEllipse(kCanvas.rect(146, 170, 220, 220));
}

void paintVinylGroove(QPainter& p)
{
    fillLinear(p, {0, 512}, {512, 0}, {rgba(0.09, 0.09, 0.11), rgba(0.16, 0.16, 0.20)});
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i <= 7; ++i) {
        p.setPen(QPen(rgba(0.98, 0.42, 0.22, 0.9 - 0.09 * i), 8));
        // The inset grows by 22 while the size shrinks by 44, which keeps the rings centred on
        // (256, 282). With i = 7 the rectangle is 218, 244, 76, 76 and the alpha is 0.27.
        p.drawEllipse(kCanvas.rect(64 + 22 * i, 90 + 22 * i, 384 - 44 * i, 384 - 44 * i));
    }
}

// Both points mark the bottom of a line box, not the baseline; drawLine() makes the adjustment. In
// each layout the title sits 22 units above the subtitle.
struct TextLayout {
    QColor color;
    QPointF title;      // bottom-left corner of the title line, y up
    QPointF subtitle;
};

TextLayout textLayout(DemoCoverDesign design)
{
    switch (design) {
    case DemoCoverDesign::cityPopSunset: return {white(), {34, 64}, {34, 42}};
    case DemoCoverDesign::midnightJazz: return {rgba(0.95, 0.95, 0.95), {34, 66}, {34, 44}};
    case DemoCoverDesign::neonRain: return {white(), {34, 66}, {34, 44}};
    case DemoCoverDesign::alpineFolk: return {rgba(0.95, 0.91, 0.83), {34, 60}, {34, 38}};
    case DemoCoverDesign::dreamShoegaze: return {white(), {34, 66}, {34, 44}};
    case DemoCoverDesign::vinylGroove: return {white(), {34, 60}, {34, 38}};
    }
    // Reached only for a value outside the listed designs. paint() then draws no picture, but the
    // text still has a place.
    return {white(), {34, 64}, {34, 42}};
}

// Draws one line of plain text whose line box sits on `bottomLeft` (y up).
void drawLine(QPainter& p, const QString& text, const QFont& font, const QColor& color, QPointF bottomLeft)
{
    p.setFont(font);
    p.setPen(color);
    const QPointF bottom = kCanvas.point(bottomLeft.x(), bottomLeft.y());
    // drawText() expects the baseline, and the descent lies below it. The painter's y grows
    // downwards, so subtracting moves the baseline up.
    p.drawText(QPointF(bottom.x(), bottom.y() - QFontMetricsF(font).descent()), text);
}

} // namespace

QImage PlaceholderPainter::render(DemoCoverDesign design, const QString& title, const QString& subtitle)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared first. If the painter cannot start,
    // nothing is drawn over this.
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (p.isActive())
        paint(p, QRectF(0, 0, kSize, kSize), design, title, subtitle);
    return image;
}

void PlaceholderPainter::paint(QPainter& p, const QRectF& square, DemoCoverDesign design, const QString& title,
                               const QString& subtitle)
{
    p.save();
    p.translate(square.topLeft());
    // Width and height scale separately: a target 1024 wide and high doubles everything, and one
    // that is not square stretches the sleeve.
    p.scale(square.width() / kSize, square.height() / kSize);
    // Intersecting keeps a clip the caller has already set, and it cuts off streaks or text that
    // run past the edge.
    p.setClipRect(QRectF(0, 0, kSize, kSize), Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    switch (design) {
    case DemoCoverDesign::cityPopSunset: paintCityPopSunset(p); break;
    case DemoCoverDesign::midnightJazz: paintMidnightJazz(p); break;
    case DemoCoverDesign::neonRain: paintNeonRain(p); break;
    case DemoCoverDesign::alpineFolk: paintAlpineFolk(p); break;
    case DemoCoverDesign::dreamShoegaze: paintDreamShoegaze(p); break;
    case DemoCoverDesign::vinylGroove: paintVinylGroove(p); break;
    }

    const TextLayout layout = textLayout(design);
    // The line is neither wrapped nor shortened, so a long title is cut by the clip at the right
    // edge.
    drawLine(p, title.toUpper(), coverFont(kTitleFontSize, QFont::Bold, kTitleKerning), layout.color, layout.title);
    QColor subtitleColor = layout.color;
    subtitleColor.setAlphaF(float(kSubtitleAlpha));
    drawLine(p, subtitle, coverFont(kSubtitleFontSize, QFont::Medium, kSubtitleKerning), subtitleColor,
             layout.subtitle);

    p.setPen(QPen(white(kFrameAlpha), kFrameWidth));
    p.setBrush(Qt::NoBrush);
    // The stroke is 2 units wide and centred on its path, so an inset of 1 keeps its full width
    // inside the clip.
    p.drawRect(QRectF(1, 1, kSize - 2, kSize - 2));
    // Pairs with the save() at the start and gives the caller back its transform, clip, pen and
    // render hints.
    p.restore();
}

} // namespace halvane
