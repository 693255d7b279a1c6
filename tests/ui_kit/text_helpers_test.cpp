/*
 * Checks how text is shortened, wrapped, measured and painted, and which fonts the lookups return.
 * Most expectations compare strings or font metrics against a width limit. Verbatim drawing is
 * instead judged by rendering the text and comparing the width of its ink with the metrics.
 */
#include "ui_kit/menu_text.h"
#include "ui_kit/text_helpers.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace halvane {
namespace {

// Horizontal extent of the ink drawn by `draw` into a white image.
int inkWidth(const std::function<void(QPainter&)>& draw, QSize size = QSize(400, 40))
{
    QImage image(size, QImage::Format_ARGB32);
    // 3780 dots per metre times 0.0254 is about 96 dpi, fixed here so the result doesn't depend on
    // the default resolution.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setPen(Qt::black);
        draw(painter);
    }
    // Both start outside the image on the wrong side, so the first ink pixel sets them. Ink in
    // columns 4 to 13 gives 13 - 4 + 1 = 10, and with no ink `right` stays -1 and the result is 0.
    int left = size.width();
    int right = -1;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < 0 ? 0 : right - left + 1;
}

TEST(TextHelpersTest, ElidesAtTheTailOrInTheMiddle)
{
    const QFont font = uiFont(13);
    const QString text = QStringLiteral("一首很长很长的歌名 A Very Long Song Title");
    const QString tail = elideTail(text, font, 80);
    const QString middle = elideMiddle(text, font, 80);
    EXPECT_TRUE(tail.endsWith(QChar(0x2026)));
    EXPECT_TRUE(tail.startsWith(QStringLiteral("一首")));
    EXPECT_TRUE(middle.contains(QChar(0x2026)));
    EXPECT_TRUE(middle.endsWith(QStringLiteral("le")));
    // The limit includes the ellipsis itself.
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(tail), 80.0);
    EXPECT_EQ(elideTail(QStringLiteral("短"), font, 80), QStringLiteral("短"));
}

TEST(TextHelpersTest, WrapsToAtMostNLinesWithTheLastElided)
{
    const QFont font = uiFont(12);
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    const QStringList two = wrappedLines(text, font, 90, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two[1].endsWith(QChar(0x2026)));
    EXPECT_FALSE(two[0].endsWith(QChar(0x2026)));
    // Three lines are a maximum and not a fixed count: at 2000 px the text fits on one, and comes
    // back unelided.
    const QStringList all = wrappedLines(text, font, 2000, 3);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0], text);
    // Empty text gives no lines at all, not one empty line.
    EXPECT_TRUE(wrappedLines(QString(), font, 90, 2).isEmpty());
}

TEST(TextHelpersTest, OutsideTextIsDrawnVerbatim)
{
    const QFont font = uiFont(14);
    const QFontMetricsF metrics(font);
    for (const QString& text : {QStringLiteral("<b>x</b>"), QStringLiteral("R&B")}) {
        SCOPED_TRACE(text.toStdString());
        const int drawn = inkWidth([&](QPainter& p) {
            p.setFont(font);
            drawElidedText(p, QRectF(4, 0, 390, 40), text, Qt::ElideRight);
        });
        // Rich text would show a lone bold "x"; a mnemonic would hide "&".
        EXPECT_NEAR(drawn, metrics.boundingRect(text).width(), 4.0);
        // Without its "&", "R&B" would be about as wide as "xB", so the extra 6 px show that the
        // character was painted.
        EXPECT_GT(drawn, metrics.horizontalAdvance(QStringLiteral("xB")) + 6);
    }
    // The outside tags are escaped inside markup of our own, so the tooltip shows them as typed.
    // In menus Qt takes a single "&" as a mnemonic, hence the doubling.
    EXPECT_EQ(plainToolTip(QStringLiteral("<b>x</b>")), QStringLiteral("<p style='white-space:pre'>&lt;b&gt;x&lt;/b&gt;</p>"));
    EXPECT_EQ(menuText(QStringLiteral("R&B")), QStringLiteral("R&&B"));
}

TEST(TextHelpersTest, DigitsTakeEqualCells)
{
    const QFont font = uiFont(12);
    // Both strings have three digits and a colon, so only unequal digit cells could make the
    // widths differ.
    EXPECT_DOUBLE_EQ(monospacedDigitsWidth(font, QStringLiteral("1:11")),
                     monospacedDigitsWidth(font, QStringLiteral("8:08")));
    EXPECT_GT(monospacedDigitsWidth(font, QStringLiteral("10:00")), monospacedDigitsWidth(font, QStringLiteral("0:00")));
}

TEST(TextHelpersTest, FontsMapToTheCjkFamilyAtTheirWeights)
{
    EXPECT_EQ(namedFont(QStringLiteral("STHeitiSC-Medium"), 12).weight(), QFont::Medium);
    EXPECT_EQ(namedFont(QStringLiteral("STHeitiSC-Light"), 12).weight(), QFont::Light);
    EXPECT_EQ(namedFont(QStringLiteral("STHeitiSC-Light"), 12).family(), QString::fromLatin1(kCjkFamily));
    EXPECT_EQ(uiFont(11.5, QFont::DemiBold).weight(), QFont::DemiBold);
    // Sizes are logical pixels: a 13 px font measures 13 px on a 96-dpi device.
    QImage canvas(10, 10, QImage::Format_ARGB32);
    canvas.setDotsPerMeterX(3780);
    canvas.setDotsPerMeterY(3780);
    // Accepts about 14.3 to 23.4 px. A 13 point font would be 17.3 px at 96 dpi, and at the same
    // 1.45 ratio about 25 px high, which fails.
    EXPECT_NEAR(QFontMetricsF(uiFont(13), &canvas).height(), 13 * 1.45, 13 * 0.35);
}

} // namespace
} // namespace halvane
