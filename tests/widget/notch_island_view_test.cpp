#include "support/manual_scheduler.h"
#include "ui_kit/animation_ticker.h"
#include "widget/notch_island_state.h"
#include "widget/notch_island_view.h"
#include "widget_test_fixture.h"

using namespace halvane;

namespace {

class NotchIslandViewTest : public test::WidgetFixture {
protected:
    NotchIslandViewTest()
    {
        AnimationTicker::setShared(&ticker);
        AnimationTicker::setAnimationsEnabled(true);
    }
    ~NotchIslandViewTest() override { AnimationTicker::setShared(nullptr); }

    test::ManualScheduler clock;
    AnimationTicker ticker{clock, &clock};
    NotchIslandState state{clock};
};

} // namespace

TEST_F(NotchIslandViewTest, ANewCollapsedLineCrossFadesWithTheOldOne)
{
    services.tracks[0].title = QStringLiteral("First");
    services.tracks[0].artist = QStringLiteral("A");
    NotchIslandView island(services, state);
    island.resize(420, 176);
    const QString first = island.collapsedLine();
    ASSERT_EQ(first, QStringLiteral("First · A"));
    EXPECT_EQ(island.lineFade(), 1);

    services.tracks[0].title = QStringLiteral("Second");
    Q_EMIT services.nowPlayingChanged();
    EXPECT_EQ(island.collapsedLine(), QStringLiteral("Second · A"));
    EXPECT_EQ(island.fadingLine(), first);
    EXPECT_EQ(island.lineFade(), 0);

    ticker.tick(NotchIslandView::kLineFadeSeconds / 2);
    EXPECT_NEAR(island.lineFade(), 0.5, 0.05);   // ease in-out: half way at half time
    ticker.tick(NotchIslandView::kLineFadeSeconds / 2 + 0.01);
    EXPECT_EQ(island.lineFade(), 1);
    EXPECT_TRUE(island.fadingLine().isEmpty());

    // The same line again starts nothing.
    Q_EMIT services.nowPlayingChanged();
    EXPECT_EQ(island.lineFade(), 1);
}

// The collapsed equalizer stands at the island's right end, after the line
// text, whatever size the island's window had when the view was made.
TEST_F(NotchIslandViewTest, CollapsedEqualizerEndsTheIslandAfterAResize)
{
    NotchIslandView island(services, state);
    island.show();
    for (const QSize size : {QSize(420, 176), QSize(600, 176)}) {
        island.resize(size);
        const QRectF pill = island.islandRect();
        const QRect bars = island.collapsedBars()->geometry();
        // Framed 22 wide, 14 from the pill's right edge (no notch).
        EXPECT_NEAR(bars.center().x(), pill.right() - 14 - 11, 1.5) << size.width();
        EXPECT_TRUE(pill.contains(bars.center())) << size.width();
    }
}
