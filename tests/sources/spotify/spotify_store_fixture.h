#pragma once

#include "spotify_provider_fixture.h"

#include "library/library_sources.h"
#include "library/record_library_store.h"
#include "sources/spotify/spotify_library_source.h"
#include "sources/spotify/store_spotify_playback_host.h"
#include "support/fake_now_playing_target.h"
#include "support/fake_store_services.h"

namespace halvane::test {

// The real Spotify provider against the fake servers, signed in, as the
// library source of a real record store whose active source it is; the
// provider reports to the store through the application's playback host.
// Every refresh grant succeeds; what the API answers is up to each test.
class SpotifyStoreFixture : public SpotifyProviderFixture {
protected:
    SpotifyStoreFixture()
    {
        makeSignedIn();
        source = std::make_unique<SpotifyLibrarySource>(*provider, services.nowPlaying, services.spotifyApp,
                                                        services.scripts, services.workspace);
        sources = std::make_unique<LibrarySources>(services.appleMusicSource, services.localFilesSource,
                                                   services.netEaseSource, *source);
        store = std::make_unique<RecordLibraryStore>(RecordLibraryStore::Dependencies{
            *services.preferences, services.scheduler, services.scheduler, *sources, services.localFilesSource,
            services.lyrics, services.telemetry, services.workspace, services.nowPlaying});
        store->setBackend(LibraryBackend::spotify);
        provider->setPlaybackHost(&storeHost);
        server.on(kTokenPath, FakeResponse::json(R"({"access_token":"access-2","expires_in":3600})"));
    }
    ~SpotifyStoreFixture() override { provider->setPlaybackHost(nullptr); }

    FakeStoreServices services;
    FakeNowPlayingTarget nowPlaying{services.nowPlaying};
    std::unique_ptr<SpotifyLibrarySource> source;
    std::unique_ptr<LibrarySources> sources;
    std::unique_ptr<RecordLibraryStore> store;
    StoreSpotifyPlaybackHost storeHost{[this]() -> RecordLibraryStore& { return *store; }, services.spotifyApp};
};

} // namespace halvane::test
