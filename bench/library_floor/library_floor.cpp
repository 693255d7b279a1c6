// The floor of the application's idle memory on a library: the start-up
// floor's window, while a thread started first thing in main() reads,
// decodes and shelves the library cache file named by the argument, as
// bench_records_floor does, and then keeps what the application must hold
// of it: every track's fields, texts that repeat (artists, albums, cover
// addresses) shared as the decoder shares them and each other text at its
// length, and the records of the
// shelf that refer to those tracks; what the decoding and shelving freed is
// handed back. Its first records are painted as cards. Run with the start-up
// probe set to "idle", it reports its memory once it has settled.
#include "app/startup_probe.h"
#include "floor_window/floor_window.h"
#include "library/library_cache_file.h"
#include "library/shelf_builder.h"
#include "platform/heap_retention.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <future>
#include <thread>

using namespace halvane;

namespace {

// The library as the application must keep it in memory.
struct HeldLibrary {
    QList<LibraryTrack> tracks;
    QList<RecordAlbumItem> records;
};

std::optional<HeldLibrary> heldLibrary(const QString& path)
{
    std::optional<PersistedLibraryPayload> payload = LibraryCacheFile::read(path);
    if (!payload)
        return std::nullopt;
    HeldLibrary held;
    held.tracks = std::move(payload->tracks);
    // The texts of one track alone (the shared ones are pooled already) are
    // held at their length, not at the length of their UTF-8 bytes.
    for (LibraryTrack& track : held.tracks) {
        track.id.squeeze();
        track.title.squeeze();
    }
    {
        ShelfBuilder builder;
        builder.setTracks(held.tracks);
        held.records = builder.build(payload->customGenres, BrowseGroupingMode::byAlbum, QString()).allDisplayItems;
    }
    payload.reset();
    HeapRetention::releaseFreedMemory();
    return held;
}

} // namespace

int main(int argc, char** argv)
{
    const auto mainEntered = std::chrono::steady_clock::now();
    if (argc < 2)
        return 2;
    std::optional<HeldLibrary> held;
    std::promise<bench::FloorWindow*> windowShown;
    std::thread shelving([path = QString::fromLocal8Bit(argv[1]), window = windowShown.get_future(), &held]() mutable {
        std::optional<HeldLibrary> library = heldLibrary(path);
        QStringList titles;
        for (qsizetype i = 0; library && i < std::min<qsizetype>(library->records.size(), bench::FloorWindow::kRecordCards);
             ++i)
            titles.append(library->records.at(i).title);
        bench::FloorWindow* target = window.get();
        QMetaObject::invokeMethod(target, [target, &held, library = std::move(library), titles]() mutable {
            if (!library || titles.isEmpty()) {
                QCoreApplication::exit(1);
                return;
            }
            held = std::move(library);
            target->showRecords(titles);
        });
    });
    const int exitCode = bench::runFloorWindow(argc, argv, mainEntered,
                                               [&](bench::FloorWindow& window) { windowShown.set_value(&window); });
    shelving.join();
    return exitCode;
}
