/*
 * Renders the placeholder covers into images and checks them by their pixels: that each design
 * stands upright, that the text lands in its strip near the bottom, and that no two designs look
 * alike at a sample point. The last test checks nothing about the drawing; it saves a sheet for
 * the eye and runs only on request.
 */
#include "media/placeholder_painter.h"

#include "media/generated_cover_painter.h"

#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// A pixel given in the designs' own coordinates (origin bottom-left, y up).
QColor pixelAt(const QImage& image, int x, int y)
{
    // QImage counts rows from the top, so y is flipped: in an image 512 pixels high, y = 500 is
    // row 11 and y = 10 is row 501.
    return image.pixelColor(x, PlaceholderPainter::kSize - 1 - y);
}

// Each channel has to be within the tolerance on its own; alpha is ignored.
bool near(const QColor& actual, const QColor& expected, int tolerance = 8)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace

TEST(PlaceholderPainter, DesignsAreDrawnTheRightWayUp)
{
    const struct {
        DemoCoverDesign design;
        int x;
        int y;
        QColor expected;
    } probes[] = {
        {DemoCoverDesign::alpineFolk, 256, 500, QColor(242, 232, 212)},    // sky at the top
        {DemoCoverDesign::alpineFolk, 480, 10, QColor(31, 54, 51)},        // ground at the bottom
        {DemoCoverDesign::alpineFolk, 346, 356, QColor(214, 92, 66)},      // the sun, upper right
        {DemoCoverDesign::vinylGroove, 448, 282, QColor(228, 98, 54)},     // outer groove
        {DemoCoverDesign::vinylGroove, 256, 282, QColor(32, 32, 39)},      // centre
        {DemoCoverDesign::midnightJazz, 380, 275, QColor(217, 177, 93)},   // the moon
        {DemoCoverDesign::cityPopSunset, 256, 400, QColor(252, 226, 145)}, // top of the sun
    };
    for (const auto& probe : probes) {
        // Empty texts keep lettering away from the probed points.
        const QImage image = PlaceholderPainter::render(probe.design, QString(), QString());
        const QColor actual = pixelAt(image, probe.x, probe.y);
        EXPECT_TRUE(near(actual, probe.expected, 14))
            << rawValue(probe.design).toStdString() << " at " << probe.x << "," << probe.y << ": " << actual.name().toStdString();
    }
}

TEST(PlaceholderPainter, WritesTheTitleLowAndEachDesignDiffers)
{
    const QImage blank = PlaceholderPainter::render(DemoCoverDesign::vinylGroove, QString(), QString());
    const QImage titled = PlaceholderPainter::render(DemoCoverDesign::vinylGroove, u"Blue Train"_qs, u"Someone"_qs);
    // Grows into the bounding box of all pixels that differ. If no text were drawn it would stay
    // null with left() at 0, and the check of the left edge would fail.
    QRect changed;
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            if (blank.pixel(x, y) != titled.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    // Both lines sit between 38 and about 90 points above the bottom edge.
    EXPECT_GE(changed.left(), 34);
    // Rows count downwards here, so the text has to stay within rows 420 to 482.
    EXPECT_GE(changed.top(), 512 - 92);
    EXPECT_LE(changed.bottom(), 512 - 30);

    // A set keeps equal colours once, so two designs with the same colour at this point would
    // bring the size below six.
    QSet<QRgb> centres;
    for (const DemoCoverDesign design : allCases<DemoCoverDesign>())
        centres.insert(PlaceholderPainter::render(design, QString(), QString()).pixel(200, 200));
    EXPECT_EQ(centres.size(), 6);
}

// Set HALVANE_SAVE_COVERS to a file name to look at the six designs and a
// generated cover side by side.
TEST(PlaceholderPainter, ContactSheet)
{
    const QString target = qEnvironmentVariable("HALVANE_SAVE_COVERS");
    if (target.isEmpty())
        GTEST_SKIP() << "HALVANE_SAVE_COVERS not set";
    // One title per design, read by index below; a further design needs a further title.
    const QStringList albums = {u"Midnight Drive"_qs, u"Blue Hour"_qs, u"Neon Rain"_qs,
                                u"Mountain Songs"_qs, u"夢の中"_qs, u"Groove Theory"_qs};
    // Four columns and two rows. A cell is 520 wide: 512 for the cover and 4 on either side.
    QImage sheet(4 * 520, 2 * 620, QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 44));
    QPainter p(&sheet);
    int i = 0;
    for (const DemoCoverDesign design : allCases<DemoCoverDesign>()) {
        // Design 5 lands in column 1, row 1, at (524, 624). The six designs fill cells 0 to 5, and
        // the two generated covers take the last two.
        p.drawImage(QPoint((i % 4) * 520 + 4, (i / 4) * 620 + 4),
                    PlaceholderPainter::render(design, albums.at(i), u"Various Artists · 群星"_qs));
        ++i;
    }
    p.drawImage(QRect(2 * 520 + 4, 620 + 4, 512, 512), GeneratedCoverPainter::render(u"晴天 · A Very Long Album Title That Does Not Fit"_qs, u"周杰伦"_qs));
    p.drawImage(QRect(3 * 520 + 4, 620 + 4, 512, 512), GeneratedCoverPainter::render(u"Album"_qs, u"Artist"_qs));
    p.end();
    ASSERT_TRUE(sheet.save(target));
}
