// One frame of the vinyl style's turning record (its shadow from the cache,
// the composed record drawn turned) beside its floor measured in the same
// run: drawing one cached pixmap of the record's size turned the same way.
#include "bench_support.h"
#include "widget/vinyl_disc_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

constexpr double kDiameter = 194.4;
constexpr QSize kFrame(360, 300);
constexpr double kStep = 1.2;

QImage sampleLabel()
{
    return halvane::bench::gradientImage(600);
}

QImage frame()
{
    QImage target(kFrame, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    return target;
}

void FloorRotatedPixmap(benchmark::State& state)
{
    QPixmap sprite = QPixmap::fromImage(sampleLabel().scaled(int(kDiameter), int(kDiameter)));
    QImage target = frame();
    double angle = 0;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(180, 150);
        painter.rotate(angle);
        painter.drawPixmap(QPointF(-kDiameter / 2, -kDiameter / 2), sprite);
        angle += kStep;
    }
}

void VinylDiscFrame(benchmark::State& state)
{
    VinylDiscPainter disc(kDiameter);
    const QImage label = sampleLabel();
    const QString key = QStringLiteral("track|0");
    QImage target = frame();
    double angle = 0;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        disc.paint(painter, QPointF(180 - kDiameter / 2, 150 - kDiameter / 2), angle, key, [&] { return label; });
        angle += kStep;
    }
}

} // namespace

BENCHMARK(FloorRotatedPixmap)->Unit(benchmark::kMicrosecond);
BENCHMARK(VinylDiscFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return halvane::bench::runWithGuiApplication(argc, argv);
}
