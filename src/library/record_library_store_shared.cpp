// The application's store on its production services. Kept apart from the
// store itself so that programs that build their own stores (tests,
// benchmarks) do not pull in the real providers.
#include "library/record_library_store.h"

#include "media/lyrics_fetcher.h"

#include "app/services/telemetry.h"
#include "media/lyrics_prefetcher.h"
#include "platform/clock.h"
#include "platform/executor.h"
#include "platform/preferences.h"
#include "platform/scheduler.h"
#include "sources/apple_music/apple_music_source.h"
#include "sources/local/local_music_source.h"
#include "sources/spotify/spotify_source.h"

#include <QCoreApplication>

namespace halvane {

// The lyrics fetcher's shared instance, defined next to the fetcher.

RecordLibraryStore& RecordLibraryStore::shared()
{
    static RecordLibraryStore* store = [] {
        static const std::unique_ptr<QSettings> preferences = Preferences::open();
        auto* made = new RecordLibraryStore({*preferences, Scheduler::system(), Clock::system(),
                                             AppleMusicSource::shared(), LocalMusicSource::shared(),
                                             SpotifySource::shared(), LyricsFetcher::shared(), Telemetry::shared()});
        // Saves are encoded and written on a thread of their own; the last
        // ones reach the disk before the application ends.
        static SerialExecutor cacheWrites;
        made->setCacheExecutor(&cacheWrites);
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, made, [made] { made->waitForCacheWrites(); });
        return made;
    }();
    return *store;
}

} // namespace halvane
