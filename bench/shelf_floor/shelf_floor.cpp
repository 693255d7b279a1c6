// The floor of "records after launch": a process that reads and decodes the
// library cache file named by its argument and shelves its tracks (records,
// genre counts, the shown records), then prints when it was done, in the
// start-up probe's format, and exits. No window, no event loop.
#include "library/library_cache_file.h"
#include "library/shelf_builder.h"

#include <QString>

#include <chrono>
#include <cstdio>

using namespace halvane;

int main(int argc, char** argv)
{
    const auto mainEntered = std::chrono::steady_clock::now();
    if (argc < 2)
        return 2;
    const std::optional<PersistedLibraryPayload> payload = LibraryCacheFile::read(QString::fromLocal8Bit(argv[1]));
    if (!payload)
        return 1;
    ShelfBuilder builder;
    builder.setTracks(payload->tracks);
    const ShelfContents shelf = builder.build(payload->customGenres, BrowseGroupingMode::byAlbum, QString());
    const QList<RecordAlbumItem> shown = ShelfBuilder::filter(shelf.allDisplayItems, GenreShelf::all, std::nullopt);
    const auto doneNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    const double mainToDoneMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainEntered).count();
    std::printf("first-paint-epoch-ns=%lld main-to-paint-ms=%.3f records=%lld\n", static_cast<long long>(doneNs),
                mainToDoneMs, static_cast<long long>(shown.size()));
    return 0;
}
