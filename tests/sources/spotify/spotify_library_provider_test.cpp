/*
 * Takes a library provider that has saved ids but no login through its reads, a play call and a
 * disconnect, and checks what each step leaves in the error, the playing flag and the preferences.
 * The steps share one provider, so their order matters: the error is checked as unset after the
 * playlist read, before the track read sets it.
 */
#include "sources/spotify/spotify_library_provider.h"

#include "platform/preferences.h"
#include "support/temp_home.h"

#include <QSettings>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace halvane;

TEST(SpotifyLibraryProviderTest, WithoutALoginReadsAreEmptyAndDisconnectKeepsTheIds)
{
    // Declared first, so it stands before the preferences are opened and goes away after them.
    test::TempHome home;
    const std::unique_ptr<QSettings> preferences = Preferences::open();
    preferences->setValue(QStringLiteral("hv_spotify_client_id"), QStringLiteral("client"));
    preferences->setValue(QStringLiteral("hv_spotify_user_id"), QStringLiteral("user"));
    preferences->setValue(QStringLiteral("hv_spotify_display_name"), QStringLiteral("Name"));
    preferences->setValue(QStringLiteral("hv_spotify_expires_at"), 1.7e9);
    SpotifyLibraryProvider provider(*preferences);

    EXPECT_TRUE(QCoro::waitFor(provider.fetchPlaylists()).isEmpty());
    EXPECT_EQ(provider.lastError(), std::nullopt);
    QStringList pages;
    EXPECT_TRUE(QCoro::waitFor(provider.fetchTracks(std::nullopt, [&](QString page) { pages.append(page); })).isEmpty());
    EXPECT_EQ(provider.lastError(), QStringLiteral("Spotify 登录已过期，请重新授权"));
    EXPECT_TRUE(pages.isEmpty());

    QCoro::waitFor(provider.playTrack(QStringLiteral("abc")));
    EXPECT_FALSE(provider.isPlaying());
    // Set by hand, since playTrack without a login leaves it false and the check after disconnect
    // would then prove nothing.
    provider.setIsPlaying(true);
    provider.disconnect();
    EXPECT_FALSE(provider.isPlaying());
    EXPECT_FALSE(preferences->contains(QStringLiteral("hv_spotify_display_name")));
    EXPECT_FALSE(preferences->contains(QStringLiteral("hv_spotify_expires_at")));
    EXPECT_EQ(preferences->value(QStringLiteral("hv_spotify_client_id")).toString(), QStringLiteral("client"));
    EXPECT_EQ(preferences->value(QStringLiteral("hv_spotify_user_id")).toString(), QStringLiteral("user"));
}
