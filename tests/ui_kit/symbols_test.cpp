/*
 * Draws vector symbols into small off-screen images and judges them by alpha and geometry, with no
 * stored pictures to compare against. Names are resolved to Symbol values, which are then asked
 * for their path or painted around a centre point. Some checks count solid pixels over the whole
 * image, others probe single pixels where a shape must be filled or empty.
 */
#include "ui_kit/symbols.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace halvane {
namespace {

// At size 30 around (20, 20) a symbol spans about 5 to 35, which leaves a margin in the 40 px
// image. Only pixels more than half opaque count, so faint antialiased edges add nothing.
int inkPixels(Symbol symbol, QFont::Weight weight)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill, leftovers would be counted as ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawSymbol(painter, symbol, QPointF(20, 20), 30, weight, Qt::black);
    painter.end();
    int count = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            count += qAlpha(image.pixel(x, y)) > 127;
    return count;
}

TEST(SymbolsTest, EveryNameTheViewsUseResolves)
{
    const QStringList used = {
        "backward.end.fill", "forward.end.fill", "backward.fill", "forward.fill", "play.fill", "pause.fill",
        "ellipsis", "checkmark", "arrow.uturn.backward.circle.fill", "text.quote",
        "arrow.up.left.and.arrow.down.right", "opticaldisc", "chevron.left", "chevron.right", "magnifyingglass",
        "xmark.circle.fill", "snowflake", "flame.fill", "line.3.horizontal", "pip.enter", "folder.badge.plus",
        "arrow.clockwise", "gearshape", "waveform.and.mic", "repeat", "repeat.1", "shuffle", "list.bullet",
        "play.circle.fill", "folder.fill.badge.plus", "music.note", "quote.bubble", "xmark", "checkmark.circle.fill"};
    for (const QString& name : used) {
        const std::optional<Symbol> symbol = symbolNamed(name);
        // The assertion ends the test before an empty optional would be dereferenced below.
        ASSERT_TRUE(symbol) << name.toStdString();
        EXPECT_EQ(symbolName(*symbol), name);
    }
    // Closes the list from the other side: a symbol added without an entry in `used` makes the
    // counts differ.
    EXPECT_EQ(allSymbolNames().size(), used.size());
    EXPECT_FALSE(symbolNamed(QStringLiteral("no.such.symbol")));
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    EXPECT_FALSE(drawSymbol(painter, QStringLiteral("no.such.symbol"), {5, 5}, 8, QFont::Normal, Qt::black));
}

TEST(SymbolsTest, EverySymbolFitsItsSizeAndIsVisible)
{
    for (const QString& name : allSymbolNames()) {
        SCOPED_TRACE(name.toStdString());
        // The path is centred on the origin, so size 20 reaches from -10 to 10, and the limits
        // allow half a pixel more.
        const QRectF box = symbolPath(*symbolNamed(name), 20, QFont::DemiBold).boundingRect();
        EXPECT_GE(box.left(), -10.5);
        EXPECT_LE(box.right(), 10.5);
        EXPECT_GE(box.top(), -10.5);
        EXPECT_LE(box.bottom(), 10.5);
        // The longer side alone has to pass, so flat or narrow symbols are accepted.
        EXPECT_GT(std::max(box.width(), box.height()), 9.0);
        EXPECT_GT(inkPixels(*symbolNamed(name), QFont::Normal), 25);
    }
}

TEST(SymbolsTest, TheFilledCheckmarkCircleIsADiscWithTheTickCutOut)
{
    // Same set-up as inkPixels, but it reads one pixel. The point (20, 10) lies 10 above the
    // centre, within the disc's radius of about 15.
    const auto alphaAt = [](Symbol symbol, QPoint point) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawSymbol(painter, symbol, QPointF(20, 20), 30, QFont::Normal, Qt::black);
        painter.end();
        return qAlpha(image.pixel(point));
    };
    // Inside the disc, away from the tick: filled, where the bare tick is empty.
    EXPECT_GT(alphaAt(Symbol::CheckmarkCircleFill, {20, 10}), 200);
    EXPECT_EQ(alphaAt(Symbol::Checkmark, {20, 10}), 0);
    // On the tick's corner: cut out of the disc.
    EXPECT_LT(alphaAt(Symbol::CheckmarkCircleFill, {18, 24}), 60);
    EXPECT_GT(alphaAt(Symbol::Checkmark, {17, 28}), 200);
}

TEST(SymbolsTest, HeavierWeightsDrawThickerStrokes)
{
    // The factor keeps a rounding difference from passing: 100 light pixels call for more than 120
    // bold ones.
    for (Symbol symbol : {Symbol::ChevronLeft, Symbol::Gearshape, Symbol::Repeat, Symbol::Magnifyingglass})
        EXPECT_GT(inkPixels(symbol, QFont::Bold), inkPixels(symbol, QFont::Light) * 1.2);
    // The play triangle points right: more ink left of centre than right.
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawSymbol(painter, Symbol::PlayFill, QPointF(20, 20), 30, QFont::Normal, Qt::black);
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(14, 20)), 200);
    EXPECT_GT(qAlpha(image.pixel(14, 10)), 200);
    EXPECT_EQ(qAlpha(image.pixel(28, 10)), 0);
}

} // namespace
} // namespace halvane
