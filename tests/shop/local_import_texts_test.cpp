/*
 * Checks the texts and sizes shown while a local music folder is imported: the phase and count
 * lines, the percentage with its bar width, when the overlay appears, and how long file names are
 * shortened. The functions take plain values, so no import has to run.
 */
#include "shop/local_import_texts.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <limits>

namespace halvane::test {
namespace {

using namespace LocalImportTexts;

TEST(LocalImportTextsTest, PhaseAndCountLines)
{
    EXPECT_EQ(phaseLine(QString()), QStringLiteral("正在扫描音乐文件夹..."));
    EXPECT_EQ(phaseLine(QStringLiteral("正在读取封面与音频标签...")), QStringLiteral("正在读取封面与音频标签..."));
    EXPECT_EQ(countsText(0, 0), QStringLiteral("正在统计曲目数量..."));
    // A total of zero or less means the count is not known yet, so the 5 already processed is not
    // shown.
    EXPECT_EQ(countsText(5, -1), QStringLiteral("正在统计曲目数量..."));
    EXPECT_EQ(countsText(3, 8), QStringLiteral("已处理 3 / 8 首"));
    EXPECT_EQ(countsText(12000, 12000), QStringLiteral("已处理 12000 / 12000 首"));
    EXPECT_FALSE(showsCounts(0));
    EXPECT_TRUE(showsCounts(1));
}

TEST(LocalImportTextsTest, PercentAndFillHandleHalvesRangeAndNonFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double fraction;
        const char* percent;
        double fillOn300;
    };
    // Halves round up: 0.375 gives 37.5 and so 38%, and 0.005 gives 0.5 and so 1%. The bar is 300
    // * 0.375 = 112.5 wide but never under 8, so 300 * 0.004 = 1.2 becomes 8. Finite values are
    // clamped to 0..1, while positive infinity counts as 0 and not as full.
    const Case cases[] = {
        {0.375, "38%", 112.5}, {0.004, "0%", 8},   {0.005, "1%", 8},  {0, "0%", 8},
        {1, "100%", 300},      {1.7, "100%", 300}, {-0.2, "0%", 8},   {nan, "0%", 8},
        {inf, "0%", 8},        {-inf, "0%", 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentText(c.fraction), QString::fromLatin1(c.percent)) << c.fraction;
        EXPECT_DOUBLE_EQ(fillWidth(300, c.fraction), c.fillOn300) << c.fraction;
    }
    EXPECT_DOUBLE_EQ(fillWidth(nan, 0.5), 8);
}

TEST(LocalImportTextsTest, OverlayShowsOnlyForALocalImport)
{
    EXPECT_TRUE(overlayVisible(true, LibraryBackend::localFiles));
    EXPECT_FALSE(overlayVisible(true, LibraryBackend::appleMusic));
    EXPECT_FALSE(overlayVisible(false, LibraryBackend::localFiles));
}

TEST(LocalImportTextsTest, LongFileNameKeepsStartAndEndOnOneLine)
{
    // The default font differs between machines, so the test checks the start, the extension, the
    // ellipsis and the width instead of one exact string.
    const QFontMetricsF metrics{QFont()};
    // The line break inside the name must be gone from the result, or the label would take a
    // second line.
    const QString name = QStringLiteral("01 Opening Theme From A Very Long Soundtrack Album\nVolume Two (Remastered).flac");
    const QString elided = elidedFileName(name, metrics, 160);
    EXPECT_TRUE(elided.startsWith(QStringLiteral("01"))) << elided.toStdString();
    EXPECT_TRUE(elided.endsWith(QStringLiteral(".flac"))) << elided.toStdString();
    EXPECT_TRUE(elided.contains(QChar(0x2026)));
    EXPECT_FALSE(elided.contains(u'\n'));
    EXPECT_LE(metrics.horizontalAdvance(elided), 160);
    EXPECT_EQ(elidedFileName(QStringLiteral("a.mp3"), metrics, 160), QStringLiteral("a.mp3"));
}

} // namespace
} // namespace halvane::test
