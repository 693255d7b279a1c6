// The application's sources and the store on them, on the production
// services. Kept apart from the sources and the store so that programs that
// build their own (tests, benchmarks) do not pull in the real providers.
#include "sources/application_sources.h"

#include "app/services/telemetry.h"
#include "library/library_sources.h"
#include "library/record_library_store.h"
#include "media/lyrics_fetcher.h"
#include "platform/clock.h"
#include "platform/executor.h"
#include "platform/preferences.h"
#include "platform/scheduler.h"
#include "sources/apple_music/apple_music_library_source.h"
#include "sources/apple_music/apple_music_source.h"
#include "sources/local/local_files_library_source.h"
#include "library/local_music_source.h"
#include "sources/netease/netease_library_source.h"
#include "sources/spotify/spotify_library_source.h"
#include "sources/spotify/spotify_source.h"

#include <QCoreApplication>

namespace halvane {

LibrarySources& applicationLibrarySources()
{
    static AppleMusicLibrarySource appleMusic(AppleMusicSource::shared());
    static LocalFilesLibrarySource localFiles(LocalMusicSource::shared());
    static NetEaseLibrarySource netease;
    static SpotifyLibrarySource spotify(SpotifySource::shared());
    static LibrarySources sources(appleMusic, localFiles, netease, spotify);
    return sources;
}

RecordLibraryStore& RecordLibraryStore::shared()
{
    static RecordLibraryStore* store = [] {
        static const std::unique_ptr<QSettings> preferences = Preferences::open();
        auto* made = new RecordLibraryStore({*preferences, Scheduler::system(), Clock::system(),
                                             applicationLibrarySources(), LocalMusicSource::shared(),
                                             LyricsFetcher::shared(), Telemetry::shared()});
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
