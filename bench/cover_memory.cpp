// Resident memory after loading 200 large folder covers (3000 × 3000 JPEG
// files) through the cover cache, against the cache's byte budget. Timed
// beside a floor measured in the same run: decoding the same files at the
// size the cache keeps, with a plain image reader, keeping nothing.
#include "bench_support.h"
#include "media/cover_image_loader.h"
#include "media/scaled_cover.h"
#include "platform/clock.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

constexpr int kCovers = 200;
constexpr int kSide = 3000;
constexpr double kMiB = 1024.0 * 1024.0;

// One large cover file, read under 200 keys (one per album): every key is
// decoded and kept on its own, as 200 albums' files would be.
struct FolderCover {
    QTemporaryDir dir;
    QString path;
    QString url;
    FolderCover()
    {
        QImage image = halvane::bench::gradientImage(kSide);
        QPainter painter(&image);
        for (int r = 100; r < kSide / 2; r += 37)
            painter.drawEllipse(QPoint(kSide / 2, kSide / 2), r, r);
        painter.end();
        path = dir.path() + QStringLiteral("/folder.jpg");
        image.save(path, "JPG", 90);
        url = QUrl::fromLocalFile(path).toString();
    }
};

const FolderCover& folderCover()
{
    static const FolderCover cover;
    return cover;
}

// The process's resident set, from /proc/self/status.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

void LoadLargeFolderCovers(benchmark::State& state)
{
    const FolderCover& cover = folderCover();
    const QTemporaryDir cacheDir;
    const qint64 before = residentBytes();
    qint64 after = 0;
    qsizetype cached = 0;
    halvane::bench::timeAgainstFloor(
        state,
        [&] {
            for (int i = 0; i < kCovers; ++i) {
                QImageReader reader(cover.path);
                benchmark::DoNotOptimize(ScaledCover::read(reader, ScaledCover::fittedSize(reader.size())));
            }
        },
        [&] {
            CoverImageLoader loader(Clock::system(), cacheDir.path());
            for (int i = 0; i < kCovers; ++i)
                benchmark::DoNotOptimize(loader.image(cover.url, QStringLiteral("album-%1").arg(i)));
            cached = loader.memoryCacheBytes();
            after = residentBytes();
        });
    state.counters["rss_mb"] = double(after) / kMiB;
    state.counters["rss_growth_mb"] = double(after - before) / kMiB;
    state.counters["cache_mb"] = double(cached) / kMiB;
    state.counters["budget_mb"] = double(CoverImageLoader::kMemoryCacheBytes) / kMiB;
}

} // namespace

BENCHMARK(LoadLargeFolderCovers)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    return halvane::bench::runWithGuiApplication(argc, argv);
}
