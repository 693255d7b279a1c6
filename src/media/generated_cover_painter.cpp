#include "media/generated_cover_painter.h"

#include "media/cover_font.h"
#include "media/y_up_canvas.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <array>
#include <cstring>

namespace halvane {

namespace {

constexpr YUpCanvas kCanvas{GeneratedCoverPainter::kSize};

struct ColorPair {
    QColor start;
    QColor end;
};

ColorPair pair(float r1, float g1, float b1, float r2, float g2, float b2)
{
    return {QColor::fromRgbF(r1, g1, b1), QColor::fromRgbF(r2, g2, b2)};
}

const std::array<ColorPair, GeneratedCoverPainter::kPaletteSize>& palette()
{
    static const std::array<ColorPair, GeneratedCoverPainter::kPaletteSize> colors{
        pair(0.96f, 0.42f, 0.46f, 0.42f, 0.16f, 0.34f),
        pair(0.22f, 0.56f, 0.88f, 0.10f, 0.18f, 0.38f),
        pair(0.95f, 0.64f, 0.28f, 0.54f, 0.22f, 0.16f),
        pair(0.18f, 0.68f, 0.56f, 0.08f, 0.26f, 0.30f),
        pair(0.54f, 0.40f, 0.88f, 0.16f, 0.12f, 0.36f),
        pair(0.28f, 0.34f, 0.44f, 0.09f, 0.11f, 0.16f),
    };
    return colors;
}

constexpr qreal kGrooveCentreX = 300;
constexpr qreal kGrooveCentreY = 324;
constexpr int kFirstGrooveRadius = 90;
constexpr int kGrooveStep = 24;
constexpr int kLastGrooveRadius = 230;
constexpr qreal kGrooveAlpha = 0.09;
constexpr qreal kGrooveWidth = 1.4;
constexpr qreal kLabelAlpha = 0.16;
constexpr qreal kHoleAlpha = 0.85;
constexpr qreal kTitleAlpha = 0.95;
constexpr qreal kSubtitleAlpha = 0.75;
constexpr int kTitleFontSize = 38;
constexpr int kSubtitleFontSize = 22;

QColor white(qreal alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// One left-aligned line at the top of `rect`, its tail elided when too wide.
void drawTextLine(QPainter& p, const QString& text, const QFont& font, const QColor& color, const QRectF& rect)
{
    p.setFont(font);
    p.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

// The groove of radius r around the record's centre.
QRectF grooveRect(int r)
{
    return kCanvas.rect(kGrooveCentreX - r, kGrooveCentreY - r, 2 * r, 2 * r);
}

// The record itself (grooves, label, spindle hole) in translucent white on
// a clear layer. It is the same on every cover, so it is painted once.
const QImage& vinylLayer()
{
    static const QImage layer = [] {
        QImage image(GeneratedCoverPainter::kSize, GeneratedCoverPainter::kSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(white(kGrooveAlpha), kGrooveWidth));
        for (int r = kFirstGrooveRadius; r <= kLastGrooveRadius; r += kGrooveStep)
            p.drawEllipse(grooveRect(r));
        p.setPen(Qt::NoPen);
        p.setBrush(white(kLabelAlpha));
        p.drawEllipse(kCanvas.rect(248, 272, 104, 104));
        p.setBrush(white(kHoleAlpha));
        p.drawEllipse(kCanvas.rect(290, 314, 20, 20));
        return image;
    }();
    return layer;
}

// Fills a square image from the start colour in the top-left corner to the
// end colour in the bottom-right one. Along that diagonal each row is the
// row above shifted by one pixel, so one line of colours is painted and
// copied into every row: several times faster than a gradient fill.
void fillDiagonalGradient(QImage& image, const ColorPair& colors)
{
    const int size = image.width();
    QImage line(2 * size, 1, QImage::Format_RGB32);
    {
        QPainter p(&line);
        QLinearGradient gradient(0, 0, 2 * size, 0);
        gradient.setColorAt(0, colors.start);
        gradient.setColorAt(1, colors.end);
        p.fillRect(line.rect(), gradient);
    }
    const auto* colours = reinterpret_cast<const QRgb*>(line.constScanLine(0));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), colours + y, size_t(size) * sizeof(QRgb));
}

} // namespace

int GeneratedCoverPainter::paletteIndex(const QString& title, const QString& subtitle)
{
    quint64 h = 5381;
    for (const char32_t v : QString(title + u'|' + subtitle).toUcs4())
        h = h * 33 + v;
    const auto signedHash = qint64(h);
    // The magnitude, computed unsigned so that -2^63 needs no special case.
    const quint64 magnitude = signedHash < 0 ? quint64(0) - h : h;
    return int(magnitude % kPaletteSize);
}

QImage GeneratedCoverPainter::render(const QString& title, const QString& subtitle)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    fillDiagonalGradient(image, palette()[size_t(paletteIndex(title, subtitle))]);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawImage(0, 0, vinylLayer());

    drawTextLine(p, title, coverFont(kTitleFontSize, QFont::Bold), white(kTitleAlpha), kCanvas.rect(42, 66, 516, 50));
    drawTextLine(p, subtitle, coverFont(kSubtitleFontSize, QFont::Medium), white(kSubtitleAlpha),
                 kCanvas.rect(42, 34, 516, 32));
    return image;
}

} // namespace halvane
