// The same-output floor of "records on the stage": the start-up floor's
// window on the application's libraries, while a thread started first thing
// in main() reads, decodes and shelves the library cache file named by the
// argument; its records are then painted as cards. With the start-up probe
// set to "records", the frame timed is the first one that shows them, and
// the program ends through the probe (or at once when the file gives no
// records).
#include "app/startup_probe.h"
#include "floor_window/floor_window.h"
#include "shelf_floor/shelved_records.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <future>
#include <thread>

using namespace halvane;

int main(int argc, char** argv)
{
    const auto mainEntered = std::chrono::steady_clock::now();
    if (argc < 2)
        return 2;
    std::promise<bench::FloorWindow*> windowShown;
    std::thread shelving([path = QString::fromLocal8Bit(argv[1]), window = windowShown.get_future()]() mutable {
        const auto shown = bench::shelvedRecords(path);
        QStringList titles;
        for (qsizetype i = 0; shown && i < std::min<qsizetype>(shown->size(), bench::FloorWindow::kRecordCards); ++i)
            titles.append(shown->at(i).title);
        bench::FloorWindow* target = window.get();
        QMetaObject::invokeMethod(target, [target, read = shown.has_value(), titles = std::move(titles)]() mutable {
            // Without records there is no frame to time.
            if (!read || titles.isEmpty()) {
                QCoreApplication::exit(1);
                return;
            }
            StartupProbe::recordsShelved();
            target->showRecords(std::move(titles));
        });
    });
    const int exitCode = bench::runFloorWindow(argc, argv, mainEntered,
                                               [&](bench::FloorWindow& window) { windowShown.set_value(&window); });
    shelving.join();
    return exitCode;
}
