// One frame of the vinyl style's turning record (its shadow from the cache,
// the composed record drawn turned) beside its floor measured in the same
// run: drawing one cached pixmap of the record's size turned the same way.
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
    QImage image(600, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 600, 600);
    gradient.setColorAt(0, QColor(230, 90, 80));
    gradient.setColorAt(1, QColor(30, 40, 90));
    painter.fillRect(image.rect(), gradient);
    return image;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
