#include "library/handed_now_playing_target.h"

#include "support/fake_now_playing_target.h"

#include <gtest/gtest.h>

using namespace halvane;

// Calls reach the handed target only while it is handed; before, between and
// after, nothing plays and every command is dropped.
TEST(HandedNowPlayingTarget, PassesCallsOnOnlyWhileATargetIsHanded)
{
    HandedNowPlayingTarget handed;
    const auto useAll = [&handed] {
        handed.setIsPlaying(true);
        handed.togglePlayPause();
        handed.setCurrentTrackPosition(12.5);
        handed.setCurrentTrackLyrics({{0, 1.0, QStringLiteral("la")}});
        handed.showLibraryTrack(LibraryTrack{}, LibraryBackend::netease, true);
        handed.showHUD(QStringLiteral("hud"));
    };
    useAll();
    EXPECT_FALSE(handed.isPlaying());
    EXPECT_FALSE(handed.hasCurrentTrack());
    {
        // The fake hands itself over when built, as the next line shows, and is withdrawn when
        // this block ends.
        test::FakeNowPlayingTarget target{handed};
        EXPECT_EQ(handed.handed(), &target);
        useAll();
        EXPECT_EQ(target.toggleCalls, 1);
        EXPECT_FALSE(target.playing);   // set, then toggled
        EXPECT_FALSE(handed.isPlaying());
        target.playing = true;
        EXPECT_TRUE(handed.isPlaying());
        EXPECT_TRUE(handed.hasCurrentTrack());
        // Just one position: the one sent before the target was handed was dropped, not kept for
        // later.
        EXPECT_EQ(target.positions, QList<double>{12.5});
        ASSERT_EQ(target.lyrics.size(), 1);
        EXPECT_EQ(target.lyrics[0].size(), 1);
        ASSERT_EQ(target.shown.size(), 1);
        EXPECT_EQ(target.shown[0].backend, LibraryBackend::netease);
        EXPECT_EQ(target.hudMessages, QStringList{QStringLiteral("hud")});
    }
    EXPECT_EQ(handed.handed(), nullptr);   // a gone target is never called
    useAll();
    EXPECT_FALSE(handed.isPlaying());
}

namespace {

// A target that is a QObject, as the now-playing controller is.
class ObjectTarget final : public QObject, public NowPlayingTarget {
public:
    // Constantly true, so a false answer from the holder can only mean that it no longer asks this
    // object.
    bool isPlaying() const override { return true; }
    void setIsPlaying(bool) override {}
    void togglePlayPause() override {}
    bool hasCurrentTrack() const override { return true; }
    void setCurrentTrackPosition(double) override {}
    void setCurrentTrackLyrics(const QList<LyricLine>&) override {}
    void showLibraryTrack(const LibraryTrack&, LibraryBackend, bool) override {}
    void showHUD(const QString&) override {}
};

} // namespace

TEST(HandedNowPlayingTarget, DropsATargetObjectOnceItIsDestroyed)
{
    HandedNowPlayingTarget handed;
    auto target = std::make_unique<ObjectTarget>();
    // The holder gets a plain pointer; the test keeps ownership.
    handed.hand(target.get());
    EXPECT_TRUE(handed.isPlaying());
    // Nothing tells the holder to let go, so it has to notice the destruction itself.
    target.reset();
    EXPECT_EQ(handed.handed(), nullptr);
    EXPECT_FALSE(handed.isPlaying());
    handed.togglePlayPause();   // reaches nothing
}
