/*
 * Supplies the shared fixture for the Apple Music tests, with a fake store and small builders for
 * songs, playlists and shelf data. The fixture owns the fakes and builds one provider from them at
 * the first provider() call, so a test can prepare the fakes beforehand. Nothing scheduled runs
 * until a test moves the manual scheduler.
 */
#pragma once

#include "sources/apple_music/apple_music_library_provider.h"
#include "sources/apple_music/apple_music_store_access.h"

#include "fake_music_app_bridge.h"
#include "fake_music_library.h"
#include "fake_network_cost_monitor.h"
#include "support/manual_scheduler.h"

#include <gtest/gtest.h>

#include <memory>

namespace halvane::test {

// The record store as the provider sees it: its source and its shelf.
class FakeAppleMusicStoreAccess final : public AppleMusicStoreAccess {
public:
    bool active = true;
    QList<LibraryTrack> tracks;

    bool isAppleMusicActive() const override { return active; }
    std::optional<LibraryTrack> shelfTrack(const QString& id) const override
    {
        // The first match wins, so a later track with the same id is not found.
        for (const LibraryTrack& track : tracks) {
            if (track.id == id)
                return track;
        }
        return std::nullopt;
    }
};

// A library song with an artwork template and the given fields.
inline MusicLibrarySong librarySong(const QString& id, const QString& title, const QString& artist = QStringLiteral("Artist"),
                                    std::optional<QString> album = QStringLiteral("Album"))
{
    MusicLibrarySong song;
    song.id = id;
    song.title = title;
    song.artistName = artist;
    song.albumTitle = std::move(album);
    // This differs from the 250 s of the playback tests' shelf tracks and from the provider's
    // default of 210 s, so a checked duration shows where it came from.
    song.duration = 200;
    // Only %1 is replaced here; {w} and {h} stay in the address for the provider to fill in.
    song.artwork = MusicArtwork{QStringLiteral("https://art.example/%1/{w}x{h}.jpg").arg(id)};
    return song;
}

inline MusicPlaylistEntry songEntry(const MusicLibrarySong& song)
{
    return {MusicPlaylistEntry::Kind::song, song};
}

inline FakePlaylist fakePlaylist(const QString& id, const QString& name, const QList<MusicLibrarySong>& songs = {})
{
    FakePlaylist playlist{{id, name, std::nullopt}, {}, std::nullopt};
    for (const MusicLibrarySong& song : songs)
        playlist.entries.append(songEntry(song));
    return playlist;
}

inline QStringList idsOf(const QList<LibraryTrack>& tracks)
{
    QStringList ids;
    for (const LibraryTrack& track : tracks)
        ids.append(track.id);
    return ids;
}

// A provider over fakes, with virtual time. The library starts authorized,
// and the provider follows its engine (its source is the active one).
class AppleMusicTest : public ::testing::Test {
protected:
    // Done here and not in provider(), so that a test can still choose another status before the
    // provider is built.
    AppleMusicTest() { library.status = MusicLibraryFramework::Authorization::authorized; }

    AppleMusicLibraryProvider& provider()
    {
        if (!m_provider) {
            // Built on first use, because the constructor reads the library's status and the
            // network path. The scheduler is passed for two dependencies, so one advance moves
            // both.
            m_provider = std::make_unique<AppleMusicLibraryProvider>(
                AppleMusicLibraryProvider::Dependencies{library, network, musicApp, scheduler, scheduler});
            m_provider->setStoreAccess(&store);
            m_provider->setFollowingEngine(true);
        }
        return *m_provider;
    }

    ManualScheduler scheduler;
    FakeMusicLibrary library;
    FakeNetworkCostMonitor network;
    FakeMusicAppBridge musicApp;
    FakeAppleMusicStoreAccess store;

private:
    // Declared last and therefore destroyed first, while the fakes it was built from are still
    // alive.
    std::unique_ptr<AppleMusicLibraryProvider> m_provider;
};

} // namespace halvane::test
