#pragma once

#include "library/record_library_store.h"
#include "platform/preferences.h"
#include "support/fake_apple_music_source.h"
#include "support/fake_local_music_source.h"
#include "support/fake_lyrics_prefetcher.h"
#include "support/fake_spotify_source.h"
#include "support/manual_scheduler.h"
#include "support/recording_telemetry.h"

#include <QSettings>

#include <memory>

namespace halvane::test {

// Everything a RecordLibraryStore needs, faked. Make it after the test's
// TempHome, so the preferences live in the temporary home.
struct FakeStoreServices {
    std::unique_ptr<QSettings> preferences = Preferences::open();
    ManualScheduler scheduler;
    FakeAppleMusicSource appleMusic;
    FakeLocalMusicSource localMusic;
    FakeSpotifySource spotify;
    FakeLyricsPrefetcher lyrics;
    RecordingTelemetry telemetry{*preferences};

    RecordLibraryStore::Dependencies dependencies()
    {
        return {*preferences, scheduler, scheduler, appleMusic, localMusic, spotify, lyrics, telemetry};
    }

    std::unique_ptr<RecordLibraryStore> makeStore()
    {
        return std::make_unique<RecordLibraryStore>(dependencies());
    }
};

} // namespace halvane::test
