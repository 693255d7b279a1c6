#include "widget/widget_metrics.h"

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::WidgetMetrics;

namespace {

struct SizeCase {
    QString theme;
    QString size;
    QSizeF expected;
};

void expectNear(const QSizeF& actual, const QSizeF& expected, const QString& what)
{
    EXPECT_NEAR(actual.width(), expected.width(), 0.01) << what.toStdString();
    EXPECT_NEAR(actual.height(), expected.height(), 0.01) << what.toStdString();
}

} // namespace

TEST(WidgetMetricsTest, CardBackSizesPerStyleAndSize)
{
    const QList<SizeCase> cases = {
        {QStringLiteral("专辑卡"), QStringLiteral("S"), {236, 290}},
        {QStringLiteral("专辑卡"), QStringLiteral("M"), {242, 312}},
        {QStringLiteral("专辑卡"), QStringLiteral("L"), {294, 364}},
        {QStringLiteral("专辑卡"), QStringLiteral("XL"), {242, 312}},
        {QStringLiteral("怀旧黑胶"), QStringLiteral("S"), {270, 290}},
        {QStringLiteral("怀旧黑胶"), QStringLiteral("L"), {352, 364}},
        {QStringLiteral("歌词条"), QStringLiteral("S"), {316, 220}},
        {QStringLiteral("灵动岛"), QStringLiteral("L"), {316, 220}},
        {QStringLiteral("no such style"), QStringLiteral("L"), {294, 364}},
    };
    for (const SizeCase& c : cases)
        expectNear(cardBackSize(themeFromRaw(c.theme), sizeFromRaw(c.size)), c.expected, c.theme + c.size);
}

TEST(WidgetMetricsTest, PanelIsUnionOfBothFacesPlusPadding)
{
    // Album card M: 216 cover + 2 x 13 = 242 wide; its column is taller than
    // the 312-high back.
    const QSizeF albumM = albumCardSize(SizeClass::medium);
    EXPECT_DOUBLE_EQ(albumM.width(), 242);
    EXPECT_NEAR(albumM.height(), 331, 2);   // the title line as high as its font
    EXPECT_DOUBLE_EQ(albumCardSize(SizeClass::small).width(), 194);
    EXPECT_DOUBLE_EQ(albumCardSize(SizeClass::large).width(), 294);

    const QList<SizeCase> cases = {
        {QStringLiteral("专辑卡"), QStringLiteral("M"), {270, albumM.height() + 28}},
        {QString(), QStringLiteral("M"), {270, albumM.height() + 28}},
        // The strip is 316 x 76 but the back is 316 x 220: the strip floats
        // in the middle of a 344 x 248 panel.
        {QStringLiteral("歌词条"), QStringLiteral("L"), {344, 248}},
        // Sleeve 242 + trailing 76 x 1.08 = 324.08, wider than the 300 back.
        {QStringLiteral("怀旧黑胶"), QStringLiteral("M"), {352.08, albumM.height() + 28}},
        // L: the sleeve and its record (395.84) are wider than the 352 back.
        {QStringLiteral("怀旧黑胶"), QStringLiteral("L"),
         {294 + 101.84 + 28, albumCardSize(SizeClass::large).height() + 28}},
        {QStringLiteral("灵动岛"), QStringLiteral("S"), {420, 176}},
    };
    for (const SizeCase& c : cases)
        expectNear(panelSize(c.theme, c.size), c.expected, c.theme + c.size);
}
