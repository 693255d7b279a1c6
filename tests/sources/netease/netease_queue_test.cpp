#include "sources/netease/netease_queue.h"

#include "support/held_executor.h"
#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace halvane;
using namespace halvane::test;

namespace {

// Writes down what the queue asks of it, in order.
struct FakeQueueHost final : NetEaseQueueHost {
    void showHUD(const QString& message) override { calls.append(QStringLiteral("hud ") + message); }
    void setSyncingNetEase(bool syncing) override { calls.append(syncing ? "syncing" : "idle"); }
    void showNetEaseTracks(const QList<TrackInfo>& tracks) override
    {
        shown = tracks;
        calls.append(QStringLiteral("show %1").arg(tracks.size()));
    }
    QStringList calls;
    QList<TrackInfo> shown;
};

class NetEaseQueueTest : public ::testing::Test {
protected:
    static void settle() { QCoreApplication::processEvents(); }

    TempHome home;
    ToolFolder tools{home};
    HeldExecutor background;
    FakeQueueHost host;
    std::unique_ptr<NetEaseQueue> queue = std::make_unique<NetEaseQueue>(host, background);
};

const QByteArray kDailyList = R"({"data":{"dailySongs":[{"name":"Daily","id":5,"ar":[{"name":"A"}],"dt":215000}]}})";

} // namespace

// A load runs on the worker, one at a time, and hands its list to the host
// on the GUI thread; the host publishes that a load runs meanwhile.
TEST_F(NetEaseQueueTest, OneLoadAtATimeEndsWithTheListShown)
{
    tools.addTool(QStringLiteral("ncm-cli"), kDailyList);
    queue->sync();
    queue->sync();
    EXPECT_EQ(background.pending(), 1u);
    EXPECT_TRUE(queue->isLoading());
    EXPECT_EQ(host.calls, (QStringList{"syncing", QString::fromUtf8("hud 正在拉取网易云歌单...")}));

    background.runAll();
    settle();
    EXPECT_FALSE(queue->isLoading());
    ASSERT_EQ(host.shown.size(), 1);
    EXPECT_EQ(host.shown.first().id, QStringLiteral("ncm-5"));
    EXPECT_EQ(queue->tracks(), host.shown);
    EXPECT_EQ(host.calls.mid(2), (QStringList{"idle", "show 1", QString::fromUtf8("hud 已同步网易云 1 首真实封面")}));

    // Once over, the next sync starts another load.
    queue->sync();
    EXPECT_EQ(background.pending(), 1u);
}

// Without the tool nothing is loaded; an empty list shows nothing and keeps
// the last list.
TEST_F(NetEaseQueueTest, NoToolOrAnEmptyListShowsNothing)
{
    queue->sync();
    EXPECT_EQ(background.pending(), 0u);
    EXPECT_EQ(host.calls, (QStringList{QString::fromUtf8("hud 未检测到 ncm-cli")}));

    TrackInfo kept;
    kept.id = QStringLiteral("ncm-1");
    queue->apply({kept});
    host.calls.clear();
    queue->apply({});
    EXPECT_EQ(queue->tracks(), QList<TrackInfo>{kept});
    EXPECT_EQ(host.calls, (QStringList{"idle", QString::fromUtf8("hud 网易云暂无数据，请确认已 ncm-cli login")}));
}

// A load that ends after its queue is gone is dropped, not handed to a host
// that may be gone too.
TEST_F(NetEaseQueueTest, ALoadEndingAfterTheQueueIsGoneIsDropped)
{
    tools.addTool(QStringLiteral("ncm-cli"), kDailyList);
    queue->sync();
    queue.reset();
    host.calls.clear();
    background.runAll();
    settle();
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(host.shown.isEmpty());
}
