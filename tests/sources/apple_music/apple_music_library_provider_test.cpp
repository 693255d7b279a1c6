/*
 * Checks the provider when it is built from a music library framework alone, without a store, a
 * network monitor or a Music app fake. Two tests use the Linux framework, which gives no access,
 * and one uses a scripted framework whose status and answer the test sets.
 */
#include "sources/apple_music/apple_music_library_provider.h"

#include <QSignalSpy>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

class ScriptedFramework final : public MusicLibraryFramework {
public:
    Authorization authorizationStatus() const override { return status; }
    QCoro::Task<Authorization> requestAuthorization() override
    {
        // The count lets a test tell a real request from a mere look at the status. Moving the
        // answer into the status makes later status reads agree with it.
        ++requests;
        status = answer;
        co_return status;
    }
    Authorization status = Authorization::notDetermined;
    Authorization answer = Authorization::denied;
    int requests = 0;
};

} // namespace

TEST(AppleMusicLibraryProviderTest, DeniedAccessGivesNoPlaylistsAndThePermissionHint)
{
    LinuxMusicLibraryFramework linux;
    AppleMusicLibraryProvider provider(linux);
    QSignalSpy errors(&provider, &AppleMusicSource::lastErrorChanged);
    EXPECT_TRUE(QCoro::waitFor(provider.fetchPlaylists()).isEmpty());
    EXPECT_FALSE(provider.isAuthorized());
    EXPECT_EQ(provider.lastError(),
              QStringLiteral("请在系统弹窗或「系统设置 → 隐私与安全性 → 媒体与 Apple Music」中允许 Halvane 访问。"));
    // Counted before the second read, so it covers the first refusal only: one change of the
    // error, one signal.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(QCoro::waitFor(provider.fetchTracks(std::nullopt)).isEmpty());
}

TEST(AppleMusicLibraryProviderTest, AsksOnceWhenUndecidedAndClearsTheHintWhenGranted)
{
    ScriptedFramework framework;
    AppleMusicLibraryProvider provider(framework);
    QCoro::waitFor(provider.fetchPlaylists());
    EXPECT_EQ(framework.requests, 1);
    EXPECT_TRUE(provider.lastError().has_value());

    // Grants access without a request, as the system settings would. The next read must notice it,
    // clear the hint and leave the request count at 1.
    framework.status = MusicLibraryFramework::Authorization::authorized;
    QCoro::waitFor(provider.fetchPlaylists());
    EXPECT_EQ(framework.requests, 1);
    EXPECT_TRUE(provider.isAuthorized());
    EXPECT_EQ(provider.lastError(), std::nullopt);
}

TEST(AppleMusicLibraryProviderTest, PlaybackFindsNoSongAndPauseStopsPlaying)
{
    LinuxMusicLibraryFramework linux;
    AppleMusicLibraryProvider provider(linux);
    QCoro::waitFor(provider.playTrack(QStringLiteral("42")));
    EXPECT_EQ(provider.lastError(), QStringLiteral("未找到对应曲目，请点右上角刷新唱片。"));
    EXPECT_FALSE(provider.isPlaying());
    provider.pause();
    // With no song found there is nothing to resume, so toggling after a pause must not claim that
    // something plays.
    QCoro::waitFor(provider.togglePlayPause());
    EXPECT_FALSE(provider.isPlaying());
    // A negative time is clamped to 0. The 12.5 below is kept as it is, although no song and so no
    // duration is known.
    provider.seek(-3);
    EXPECT_EQ(provider.currentTime(), 0);
    provider.seek(12.5);
    EXPECT_EQ(provider.currentTime(), 12.5);
}
