// Cover lookups, the average colour and generated covers, each beside a
// floor measured in the same run: a plain QImage load of the same file, a
// plain smooth scale of the same image to 64 × 64, a plain JPEG save of the
// same generated picture.
#include "bench_support.h"
#include "media/artwork_store.h"
#include "media/cover_image_loader.h"
#include "media/generated_cover_painter.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

// Names both the file DiskCache writes and the lookups below; the two must agree or the disk file
// is not found.
const QString kKey = QStringLiteral("album-42");

// A 600 × 600 cover with some detail, as JPEG bytes.
QByteArray sampleCover()
{
    QImage image = halvane::bench::gradientImage(600);
    QPainter p(&image);
    for (int r = 40; r < 300; r += 9)
        p.drawEllipse(QPoint(300, 300), r, r);
    // The painter has to let go of the image before it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", CoverImageLoader::kJpegQuality);
    return bytes;
}

// Asks a short-lived loader where it keeps the file for the key, then writes the JPEG there, so
// later loaders on the same folder find it. The folder is deleted with this object.
struct DiskCache {
    QTemporaryDir dir;
    QString path;
    DiskCache()
    {
        CoverImageLoader loader(Clock::system(), dir.path());
        path = loader.diskPath(kKey);
        AtomicFile::write(path, sampleCover());
    }
};

// Built on the first call and kept until exit, so the benchmarks share one file. Callers fetch it
// before their loop to keep the encoding and writing out of the measured time.
DiskCache& diskCache()
{
    static DiskCache cache;
    return cache;
}

void FloorLoadFile(benchmark::State& state)
{
    const QString path = diskCache().path;
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage(path));
}

// The lookup before the loop brings the picture into this loader's memory, so the timed lookups
// are answered from there. If it yields a null image, SkipWithError makes the loop run no
// iterations.
void LookupMemoryHit(benchmark::State& state)
{
    CoverImageLoader loader(Clock::system(), diskCache().dir.path());
    const QString url = QStringLiteral("https://img.example/cover/42.jpg");
    if (loader.image(url, kKey).isNull())
        state.SkipWithError("no disk file");
    for (auto _ : state)
        benchmark::DoNotOptimize(loader.image(url, kKey));
}

// Each iteration's time includes constructing the loader as well as reading the file.
void LookupDiskHit(benchmark::State& state)
{
    const QString dir = diskCache().dir.path();
    const QString url = QStringLiteral("https://img.example/cover/42.jpg");
    for (auto _ : state) {
        CoverImageLoader loader(Clock::system(), dir);   // empty memory: read from disk
        benchmark::DoNotOptimize(loader.image(url, kKey));
    }
}

const QImage& largeCover()
{
    // The default fast scaling turns each pixel of the 600 × 600 picture into a 5 × 5 block; RGB32
    // then fixes the layout at four bytes a pixel, about 36 MB in all.
    static const QImage image = QImage::fromData(sampleCover()).scaled(3000, 3000).convertToFormat(QImage::Format_RGB32);
    return image;
}

void FloorScaleTo64(benchmark::State& state)
{
    // Fetched ahead of the loop because the first call decodes and enlarges the picture.
    const QImage& image = largeCover();
    for (auto _ : state)
        benchmark::DoNotOptimize(image.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void AverageColor3000(benchmark::State& state)
{
    const QImage& image = largeCover();
    for (auto _ : state)
        benchmark::DoNotOptimize(ArtworkStore::averageColor(image, Qt::black));
}

void FloorSaveJpeg600(benchmark::State& state)
{
    // The same picture, already drawn: only the encoding is left.
    const QImage image = GeneratedCoverPainter::render(QStringLiteral("晴天"), QStringLiteral("周杰伦"));
    for (auto _ : state) {
        // A new array each time, so every save starts from an empty buffer.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 86);
        benchmark::DoNotOptimize(bytes);
    }
}

// Uses the same texts and JPEG quality as FloorSaveJpeg600, so the gap between the two is the
// drawing; change them together.
void GeneratedCoverDrawAndEncode(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage cover = GeneratedCoverPainter::render(QStringLiteral("晴天"), QStringLiteral("周杰伦"));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        cover.save(&buffer, "JPG", 86);
        benchmark::DoNotOptimize(bytes);
    }
}

} // namespace

// A floor and the benchmarks set against it share a time unit, so their figures compare directly.
BENCHMARK(FloorLoadFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(LookupMemoryHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(LookupDiskHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloorScaleTo64)->Unit(benchmark::kMillisecond);
BENCHMARK(AverageColor3000)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorSaveJpeg600)->Unit(benchmark::kMillisecond);
BENCHMARK(GeneratedCoverDrawAndEncode)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return halvane::bench::runWithGuiApplication(argc, argv);
}
