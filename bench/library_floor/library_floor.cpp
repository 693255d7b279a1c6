// The floor of the application's idle memory on a library: the start-up
// floor's window, while a thread started first thing in main() reads,
// decodes and shelves the library cache file named by the argument, as
// bench_records_floor does, and then keeps what the application must hold
// of it: every track's fields, texts that repeat (artists, albums, cover
// addresses) shared as the decoder shares them, and the shelf's records,
// which refer to those tracks; what the decoding and shelving freed is
// handed back. Its first records are painted as cards. Run with the start-up
// probe set to "idle", it reports its memory once it has settled.
#include "app/startup_probe.h"
#include "floor_window/floor_window.h"
#include "platform/heap_retention.h"
#include "shelf_floor/shelved_records.h"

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
    std::optional<HeldLibrary> held;
    if (std::optional<bench::ShelvedLibrary> library = bench::shelvedLibrary(path))
        held = HeldLibrary{std::move(library->payload.tracks), std::move(library->shelf.allDisplayItems)};
    // What the decoding and shelving freed goes back to the system.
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
