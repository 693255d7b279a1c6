// The record stage and the seasonal backdrop, each beside a floor measured
// in the same run: stage frames while the index spring runs (11
// visible records, 1120 × 670, dpr 1) against the same sprites and shadows
// drawn with plain affine transforms; a full snow frame against the classic
// frame of the same size. CPU times count every thread of the process: the
// raster engine hands large transformed fills to its worker threads.
// StageFlip paints the 66 frames of one step of the stage (1.1 s of its
// spring at 60 frames a second) next to its floor, the same frames' cards
// drawn from baked pictures (card and shadow) with plain affine transforms,
// in bands of rows so that no fill wakes the thread pool: "cpu_x_floor" and
// "switches_x_floor" are the flip's CPU time and context switches, all
// threads, over the floor's.
#include "bench_support.h"
#include "shop/record_shop_selection_state.h"
#include "platform/telemetry.h"
#include "library/widget_settings.h"
#include "platform/clock.h"
#include "platform/scheduler.h"
#include "shop/monotonic_clock.h"
#include "shop/record_stage_view.h"
#include "shop/seasonal_backdrop_view.h"
#include "shop/shop_view_services.h"
#include "shop/shop_view_state.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/banded_paint.h"
#include "ui_kit/shadow_cache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

constexpr QSize kFrame(1120, 670);

QImage sampleCover(int seed)
{
    QImage image(600, 600, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 600, 600);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 160, 230));
    gradient.setColorAt(1, QColor(30, 40, 90));
    p.fillRect(image.rect(), gradient);
    for (int r = 40; r < 300; r += 9)
        p.drawEllipse(QPoint(300, 300), r, r);
    return image;
}

// A shelf of 40 records with covers, nothing playing.
class BenchServices final : public ShopViewServices {
public:
    BenchServices()
    {
        for (int i = 0; i < 40; ++i) {
            RecordAlbumItem item;
            item.id = QStringLiteral("album-%1").arg(i);
            item.title = QStringLiteral("Album %1").arg(i);
            for (int t = 0; t < 8; ++t) {
                LibraryTrack track;
                track.id = item.id + QString::number(t);
                item.tracks.append(track);
            }
            m_items.append(item);
            m_covers.insert(item.id, sampleCover(i));
        }
    }
    LibraryBackend backend() const override { return LibraryBackend::localFiles; }
    QString selectedPlaylistId() const override { return {}; }
    int trackCount() const override { return 320; }
    bool isLoadingShelf() const override { return false; }
    QList<RecordAlbumItem> filteredItems() const override { return m_items; }
    QList<FavoriteArtistShelf> topFavoriteArtists() const override { return {}; }
    std::optional<QString> playingAlbumId() const override { return {}; }
    std::optional<QString> playingTrackId() const override { return {}; }
    QImage followedTrackCover() override { return {}; }
    BrowseGroupingMode groupingMode() const override { return BrowseGroupingMode::byAlbum; }
    QString searchQuery() const override { return {}; }
    bool isSyncing() const override { return false; }
    QDateTime lastDispatchedAt() const override { return {}; }
    QString lastDispatchedTitle() const override { return {}; }
    double peakPosition() const override { return 0; }
    void setPeakPosition(double) override {}
    void showAllGenres() override {}
    void setCustomGenre(GenreShelf, const QString&) override {}
    void playTrack(const RecordAlbumItem&, int) override {}
    std::optional<int> playNext(const QList<RecordAlbumItem>&, int) override { return {}; }
    void refreshSessionIfNeeded() override {}
    void cancelLocalImport() override {}
    PlaybackReadings playbackReadings() const override { return {}; }
    void stopDemoPreview() override {}
    void sendUsageSignal(const QString&, const QList<QPair<QString, QString>>&) override {}
    QImage coverImage(const std::optional<QString>&, const QString& key) override { return m_covers.value(key); }
    int coverRevision() const override { return 0; }

private:
    QList<RecordAlbumItem> m_items;
    QHash<QString, QImage> m_covers;
};

// Usage signals go nowhere.
class SilentTelemetry final : public Telemetry {
public:
    using Telemetry::Telemetry;
    void send(const QString&, const TelemetryPayload&) override {}
};

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::fromSecsSinceEpoch(1'765'000'000, QTimeZone::utc()); }
};

// A stage of 40 records centred on record 20, caught 60 ms into a step.
struct StageScene {
    QTemporaryDir home;
    QSettings preferences{home.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
    SilentTelemetry telemetry{preferences};
    WidgetSettings settings{preferences, telemetry};
    RecordShopSelectionState selection;
    BenchServices services;
    FixedClock clock;
    ShopViewState state{{services, settings, selection, Scheduler::system(), clock, MonotonicClock::system()}};
    RecordStageView stage{state, services, Scheduler::system(), {}};

    StageScene()
    {
        stage.resize(kFrame);
        state.appear();
        state.applyCenterIndex(20);
        state.stageShown();
        AnimationTicker::setAnimationsEnabled(false);
        QElapsedTimer waited;
        waited.start();
        while (!state.entranceSettled() && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Settle at once, then step with the spring running.
        AnimationTicker::setAnimationsEnabled(true);
        selection.setSelectedIndex(21);
        AnimationTicker::shared().tick(0.06);
    }
};

void StageFrameProjective(benchmark::State& bench)
{
    StageScene scene;
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    int cards = 0;
    int frameNumber = 0;
    for (auto _ : bench) {
        // Frames of 1/60 s; a new step every 20 frames keeps the spring running.
        if (++frameNumber % 20 == 0)
            scene.selection.setSelectedIndex(scene.selection.selectedIndex() == 21 ? 20 : 21);
        AnimationTicker::shared().tick(1.0 / 60);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        scene.stage.paintStage(p);
        cards = int(scene.stage.cardFrames().size());
    }
    if (!scene.state.entranceSettled())
        bench.SkipWithError("the stage never settled");
    bench.counters["cards"] = cards;
}

// The floor: the same sprites and shadows, scaled and moved without perspective.
void StageFrameAffineFloor(benchmark::State& bench)
{
    StageScene scene;
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    const QList<RecordStageView::CardFrame> frames = scene.stage.cardFrames();
    QList<QPixmap> sprites;
    for (const auto& f : frames)
        sprites.append(scene.stage.cardSprite(f.index, 1));
    const QImage shadow = ShadowCache::shared().shadowImage(QSizeF(282, 282), 18, 14, 1, QColor(15, 23, 42, 36));
    const QPixmap shadowPixmap = QPixmap::fromImage(shadow);
    for (auto _ : bench) {
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < frames.size(); ++i) {
            const auto& f = frames.at(i);
            p.setOpacity(f.opacity);
            p.setTransform(QTransform::fromScale(f.scale, f.scale) * QTransform::fromTranslate(f.centre.x(), f.centre.y()));
            p.drawPixmap(QPointF(-141 - 28, -141 - 28 + 10), shadowPixmap);
            p.drawPixmap(QPointF(-141, -141), sprites.at(i));
        }
    }
    bench.counters["cards"] = int(frames.size());
}

constexpr int kFlipFrames = 66;

// The cards of every frame of one step, as the stage placed them.
QList<QList<RecordStageView::CardFrame>> flipFrames(StageScene& scene, QImage& frame)
{
    QList<QList<RecordStageView::CardFrame>> frames;
    scene.selection.setSelectedIndex(scene.selection.selectedIndex() == 21 ? 20 : 21);
    for (int i = 0; i < kFlipFrames; ++i) {
        AnimationTicker::shared().tick(1.0 / 60);
        frames.append(scene.stage.cardFrames());
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        scene.stage.paintStage(p);
    }
    return frames;
}

void StageFlip(benchmark::State& bench)
{
    StageScene scene;
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    // Settle the spring, then record one step's frames (and fill the
    // stage's picture caches, as the first browse does).
    for (int i = 0; i < 120; ++i)
        AnimationTicker::shared().tick(1.0 / 60);
    const QList<QList<RecordStageView::CardFrame>> frames = flipFrames(scene, frame);
    flipFrames(scene, frame);
    QHash<int, QPixmap> sprites;
    for (const auto& cards : frames) {
        for (const auto& f : cards)
            sprites.insert(f.index, scene.stage.cardSprite(f.index, 1));
    }
    const QPixmap shadow =
        QPixmap::fromImage(ShadowCache::shared().shadowImage(QSizeF(282, 282), 18, 14, 1, QColor(15, 23, 42, 36)));
    QImage floorFrame(kFrame, QImage::Format_ARGB32_Premultiplied);
    const auto floor = [&] {
        for (const auto& cards : frames) {
            floorFrame.fill(Qt::transparent);
            QPainter p(&floorFrame);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            for (const auto& f : cards) {
                const QTransform place =
                    QTransform::fromScale(f.scale, f.scale) * QTransform::fromTranslate(f.centre.x(), f.centre.y());
                const QRect area = place.mapRect(QRectF(-141 - 28, -141 - 28, 282 + 56, 282 + 56 + 10)).toAlignedRect();
                p.setOpacity(f.opacity);
                paintInBands(p, area, 20, [&] {
                    p.setTransform(place);
                    p.drawPixmap(QPointF(-141 - 28, -141 - 28 + 10), shadow);
                    p.drawPixmap(QPointF(-141, -141), sprites.value(f.index));
                });
            }
        }
    };
    bench::timeAgainstFloor(bench, floor, [&] { flipFrames(scene, frame); });
    bench.counters["frames"] = kFlipFrames;
}

void BackdropFrame(benchmark::State& bench, ShopTheme theme)
{
    FixedClock clock;
    SeasonalBackdropView view(Scheduler::system(), clock);
    view.resize(kFrame);
    view.setTheme(theme, QStringLiteral("#38BDF8"));
    QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
    // The first paint hands the window-sized layer to a worker; the frames
    // measured are the later ones, which copy it.
    {
        QPainter p(&frame);
        view.paintBackdrop(p, QRect(QPoint(0, 0), kFrame));
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    for (auto _ : bench) {
        QPainter p(&frame);
        view.paintBackdrop(p, QRect(QPoint(0, 0), kFrame));
    }
}

void BackdropClassicFloor(benchmark::State& bench) { BackdropFrame(bench, ShopTheme::classic); }
void BackdropSnow(benchmark::State& bench) { BackdropFrame(bench, ShopTheme::nordicSnow); }
void BackdropFireplace(benchmark::State& bench) { BackdropFrame(bench, ShopTheme::cozyFireplace); }

} // namespace

BENCHMARK(StageFrameAffineFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(StageFrameProjective)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(StageFlip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BackdropClassicFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BackdropSnow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BackdropFireplace)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv) { return bench::runWithWidgetsApplication(argc, argv); }
