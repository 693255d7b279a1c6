/*
 * Checks how a NetEase list travels from the queue to the controller and which HUD message goes
 * with each outcome. The tests build the controller with make() first, then act on the queue held
 * by netEaseSource, and read the result back through the controller's tracks, index and source.
 */
#include "controller_fixture.h"

#include "sources/netease/netease_queue.h"

using namespace halvane;
using namespace halvane::test;

namespace {

class MusicControllerNetEaseQueueTest : public ControllerFixture {
protected:
    // Set before make(), because the demo preference keeps the controller from polling; otherwise
    // a live track could replace the records or the message under test.
    MusicControllerNetEaseQueueTest() { settings.setSourcePrefRaw(rawValue(SourcePreference::demo)); }
};

} // namespace

TEST_F(MusicControllerNetEaseQueueTest, WithoutTheToolALoadOnlySaysSo)
{
    MusicController& music = make();
    NetEaseQueue& queue = netEaseSource.queue();
    queue.sync();
    settle();
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("未检测到 ncm-cli"));
    EXPECT_FALSE(music.isSyncingNetEase());
    EXPECT_TRUE(queue.tracks().isEmpty());
    EXPECT_TRUE(NetEaseQueue::loadTracks().isEmpty());
}

// A loaded list becomes the records and is kept; an empty one leaves both
// the records and the kept list and says so.
TEST_F(MusicControllerNetEaseQueueTest, ALoadedListBecomesTheRecordsAndAnEmptyOneChangesNothing)
{
    MusicController& music = make();
    NetEaseQueue& queue = netEaseSource.queue();
    const QList<TrackInfo> list{neteaseRecord("n1", "e1"), neteaseRecord("n2", "e2")};
    queue.apply(list);
    EXPECT_EQ(music.tracks(), list);
    EXPECT_EQ(queue.tracks(), list);
    EXPECT_EQ(music.currentIndex(), 0);
    EXPECT_EQ(music.activeSource(), MusicSource::netease);
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("已同步网易云 2 首真实封面"));

    queue.apply({});
    EXPECT_EQ(music.tracks(), list);
    EXPECT_EQ(queue.tracks(), list);
    EXPECT_EQ(music.hudMessage(), QString::fromUtf8("网易云暂无数据，请确认已 ncm-cli login"));
}
