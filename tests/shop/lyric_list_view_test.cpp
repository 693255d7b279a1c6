#include "shop/lyric_list_view.h"

#include "fake_transport_services.h"
#include "ui_kit/animation_ticker.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

class LyricListViewTest : public ::testing::Test {
protected:
    LyricListViewTest() { AnimationTicker::setAnimationsEnabled(false); }
    ~LyricListViewTest() override { AnimationTicker::setAnimationsEnabled(true); }

    // Four lines, the second one current, in the now-playing page's style.
    static void showFourLines(LyricListView& list, int height)
    {
        list.resize(500, height);
        list.setLines(test::lyricLines({0, 5, 10, 15}));
        list.setCurrent(1);
        list.show();
    }

    int centreOffset(const LyricListView& list, int index)
    {
        const int centre = list.lineRect(index).center().y() - list.verticalScrollBar()->value();
        return centre - list.viewport()->height() / 2;
    }
};

TEST_F(LyricListViewTest, CurrentLineStaysInTheMiddle)
{
    LyricListView list(LyricListView::kStripStyle);
    list.resize(460, 74);
    QList<double> times;
    for (int i = 0; i < 20; ++i)
        times.append(i * 5.0);
    QList<LyricLine> lines;
    for (int i = 0; i < times.size(); ++i)
        lines.append({i, times.at(i), QStringLiteral("line %1").arg(i)});
    list.setLines(lines);
    list.setCurrent(9);
    list.show();
    EXPECT_LE(std::abs(centreOffset(list, 9)), 1);
    list.setCurrent(14);
    EXPECT_LE(std::abs(centreOffset(list, 14)), 1);
    // The same lines again keep the scroll position.
    const int value = list.verticalScrollBar()->value();
    list.setLines(lines);
    EXPECT_EQ(list.verticalScrollBar()->value(), value);
}

TEST_F(LyricListViewTest, ColoursFadeWithDistanceAndClicksNameTheLine)
{
    LyricListView list(LyricListView::kPageStyle);
    showFourLines(list, 400);
    EXPECT_EQ(list.lineColor(1), QColor(0x0F, 0x17, 0x2A));
    EXPECT_NEAR(list.lineColor(2).alphaF(), 0.68, 0.01);
    EXPECT_NEAR(list.lineColor(3).alphaF(), 0.36, 0.01);
    // The current line is nudged right.
    EXPECT_EQ(list.lineRect(1).left(), 3);
    EXPECT_EQ(list.lineRect(2).left(), 0);
    list.setSeasonal(true);
    EXPECT_EQ(list.lineColor(1), QColor(Qt::white));
    EXPECT_NEAR(list.lineColor(0).alphaF(), 0.68 * 0.68, 0.01);

    QSignalSpy clicked(&list, &LyricListView::lineClicked);
    QTest::mouseClick(list.widget(), Qt::LeftButton, {}, QPoint(400, list.lineRect(3).center().y()));
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first().first().toInt(), 3);
}

// A tap anywhere on a line's text, or in the spacing up to half way to the
// next line, names that line; the empty space above the first line and below
// the last names none. (Between two lines is where a tap lands when the user
// aims at a line that has just moved, or a little off its text.)
TEST_F(LyricListViewTest, TapsNameTheNearestLineAcrossTheSpacing)
{
    LyricListView list(LyricListView::kPageStyle);
    showFourLines(list, 1000);
    const double half = LyricListView::kPageStyle.spacing / 2;
    const auto tapAt = [&](double y) -> std::optional<int> {
        QSignalSpy clicked(&list, &LyricListView::lineClicked);
        QTest::mouseClick(list.widget(), Qt::LeftButton, {}, QPoint(40, int(std::floor(y))));
        return clicked.isEmpty() ? std::nullopt : std::optional<int>(clicked.first().first().toInt());
    };
    for (int line = 0; line < 4; ++line) {
        const QRect r = list.lineRect(line);
        SCOPED_TRACE(line);
        EXPECT_EQ(tapAt(r.center().y()), line);
        EXPECT_EQ(tapAt(r.bottom() + half - 1), line);   // just below the text
        EXPECT_EQ(tapAt(r.top() - half + 1), line);      // just above it
    }
    EXPECT_EQ(tapAt(list.lineRect(0).top() - half - 2), std::nullopt);
    EXPECT_EQ(tapAt(list.lineRect(3).bottom() + half + 2), std::nullopt);
}

} // namespace
