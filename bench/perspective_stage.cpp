// A record-stage frame: 11 cover sprites of 240 px, each with a soft shadow
// from the shadow cache, drawn into a 1120 × 670 frame at device pixel
// ratio 1 — once turned about the vertical axis with perspective, once with
// a plain affine transform of the same footprint. The "Ratio" run times
// both in one process and reports projective ÷ affine (goal ≤ 2.5). Times
// are the CPU time of the whole process: the raster engine hands large
// transformed fills to its worker threads.
#include "bench_support.h"
#include "ui_kit/perspective.h"
#include "ui_kit/shadow_cache.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <ctime>

using namespace halvane;

namespace {

constexpr int kCards = 11;
constexpr int kCover = 240;
constexpr double kStagePerspective = 0.48;
const QSize kFrame(1120, 670);

struct Stage {
    QImage frame{kFrame, QImage::Format_ARGB32_Premultiplied};
    std::array<QPixmap, kCards> covers;

    Stage()
    {
        for (int i = 0; i < kCards; ++i) {
            QImage cover(kCover, kCover, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&cover);
            QLinearGradient g(0, 0, kCover, kCover);
            g.setColorAt(0, QColor::fromHsv((i * 33) % 360, 160, 220));
            g.setColorAt(1, QColor::fromHsv((i * 33 + 120) % 360, 200, 120));
            p.fillRect(cover.rect(), g);
            p.end();
            covers[size_t(i)] = QPixmap::fromImage(cover);
        }
    }

    // Card i: its slot on the stage, its turn and its scale.
    static QRectF slot(int i)
    {
        const int offset = i - kCards / 2;
        const double scale = 1.0 - 0.06 * std::abs(offset);
        const double side = kCover * scale;
        const double x = kFrame.width() / 2.0 + offset * 92.0 - side / 2.0;
        return {x, kFrame.height() / 2.0 - side / 2.0, side, side};
    }
    static double angle(int i) { return std::clamp((i - kCards / 2) * -16.0, -58.0, 58.0); }

    void draw(bool projective)
    {
        frame.fill(QColor(0xF4, 0xEF, 0xE6));
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Back to front: the outer cards first, the centre last.
        for (int step = kCards / 2; step >= 0; --step) {
            for (int i : {kCards / 2 - step, kCards / 2 + step}) {
                drawCard(painter, i, projective);
                if (step == 0)
                    break;
            }
        }
    }

    void drawCard(QPainter& painter, int i, bool projective)
    {
        const QRectF rect = slot(i);
        const double a = angle(i);
        const double squeeze = std::cos(a * 3.14159265 / 180.0);
        // The shadow stays affine: its footprint follows the card's width.
        const QRectF footprint(rect.center().x() - rect.width() * squeeze / 2, rect.top(), rect.width() * squeeze,
                               rect.height());
        ShadowCache::shared().drawShadow(painter, footprint.toAlignedRect(), 6, QColor(0, 0, 0, 70), 12, {0, 10});
        if (projective) {
            const QTransform t = projectiveYRotation(a, rect.center(), perspectiveDistance(rect.size(), kStagePerspective));
            drawProjected(painter, covers[size_t(i)], rect, t);
        } else {
            QTransform t;
            t.translate(rect.center().x(), rect.center().y()).scale(squeeze, 1).translate(-rect.center().x(), -rect.center().y());
            painter.save();
            painter.setTransform(t, true);
            painter.drawPixmap(rect, covers[size_t(i)], QRectF(covers[size_t(i)].rect()));
            painter.restore();
        }
    }
};

void ProjectiveFrame(benchmark::State& state)
{
    Stage stage;
    for (auto _ : state)
        stage.draw(true);
}
BENCHMARK(ProjectiveFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void AffineFrame(benchmark::State& state)
{
    Stage stage;
    for (auto _ : state)
        stage.draw(false);
}
BENCHMARK(AffineFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// CPU time of all this process's threads (the painter's workers too), so
// other load on the machine does not skew the ratio.
qint64 processCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void Ratio(benchmark::State& state)
{
    Stage stage;
    stage.draw(true);
    stage.draw(false);
    qint64 projective = 0;
    qint64 affine = 0;
    for (auto _ : state) {
        const qint64 start = processCpuNs();
        stage.draw(true);
        const qint64 middle = processCpuNs();
        stage.draw(false);
        projective += middle - start;
        affine += processCpuNs() - middle;
    }
    state.counters["ProjectiveOverAffine"] = double(projective) / double(std::max<qint64>(1, affine));
}
BENCHMARK(Ratio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    return halvane::bench::runWithGuiApplication(argc, argv);
}
