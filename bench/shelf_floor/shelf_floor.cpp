// The floor of "records after launch": a process that reads and decodes the
// library cache file named by its argument and shelves its tracks (records,
// genre counts, the shown records), then prints when it was done, in the
// start-up probe's format, and exits. No window, no event loop.
#include "shelved_records.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    const auto mainEntered = std::chrono::steady_clock::now();
    if (argc < 2)
        return 2;
    const auto shown = halvane::bench::shelvedRecords(QString::fromLocal8Bit(argv[1]));
    if (!shown)
        return 1;
    const auto doneNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    const double mainToDoneMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainEntered).count();
    std::printf("first-paint-epoch-ns=%lld main-to-paint-ms=%.3f records=%lld\n", static_cast<long long>(doneNs),
                mainToDoneMs, static_cast<long long>(shown->size()));
    return 0;
}
