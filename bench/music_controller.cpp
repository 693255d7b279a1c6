// The now-playing controller's hot paths: a step on a filled shelf (the
// rapid-flip path) beside a floor of one lookup of the playing record in the
// filtered shelf, and showing a library track with a 600 × 600 and a
// 3000 × 3000 cover held by the loader.
#include "app/services/telemetry.h"
#include "library/widget_settings.h"
#include "playback/library_shelf.h"
#include "playback/music_controller.h"
#include "playback/now_playing_artwork.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

// Time stands still: the controller's timers never fire during a benchmark.
class StillScheduler final : public Scheduler {
public:
    TimerId singleShot(int, QObject*, std::function<void()>) override { return ++m_next; }
    TimerId repeating(int, QObject*, std::function<void()>) override { return ++m_next; }
    void cancel(TimerId) override {}
    bool isActive(TimerId) const override { return false; }

private:
    TimerId m_next = 0;
};

class HeldCover final : public NowPlayingArtwork {
public:
    QImage coverImage(const TrackInfo&) override { return {}; }
    QColor averageColor(const QImage&, const QColor& fallback) override { return fallback; }
    std::optional<QImage> loadedCover(const QString&, const QString&) override { return cover; }
    std::optional<QImage> cover;
};

QImage detailedCover(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0, QColor(230, 90, 80));
    gradient.setColorAt(1, QColor(30, 40, 90));
    p.fillRect(image.rect(), gradient);
    for (int r = size / 15; r < size / 2; r += qMax(3, size / 60))
        p.drawEllipse(QPoint(size / 2, size / 2), r, r);
    return image;
}

struct Environment {
    QTemporaryDir dir;
    QSettings preferences{dir.path() + QStringLiteral("/prefs.ini"), QSettings::IniFormat};
    Telemetry telemetry{preferences};
    WidgetSettings settings{preferences, telemetry};
    StillScheduler scheduler;
    HeldCover artwork;

    Environment() { settings.setEnableFlipSound(false); }
};

LibraryTrack sampleTrack(int i)
{
    LibraryTrack track;
    track.id = QStringLiteral("track-%1").arg(i);
    track.title = QStringLiteral("Song %1").arg(i);
    track.artist = QStringLiteral("Artist %1").arg(i % 97);
    track.albumId = QStringLiteral("album-%1").arg(i);
    track.albumName = QStringLiteral("Album %1").arg(i);
    track.duration = 200;
    track.coverURL = QStringLiteral("https://img.example/%1.jpg").arg(i);
    return track;
}

void ShowLibraryTrack(benchmark::State& state)
{
    Environment env;
    env.artwork.cover = detailedCover(int(state.range(0)));
    MusicControllerServices services;
    services.artwork = &env.artwork;
    MusicController controller(env.settings, env.scheduler, services);
    int i = 0;
    for (auto _ : state)
        controller.showLibraryTrack(sampleTrack(++i), LibraryBackend::localFiles, true);
}
BENCHMARK(ShowLibraryTrack)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
