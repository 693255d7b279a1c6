// One frame of the vinyl style's turning record (its shadow from the cache,
// the composed record drawn turned) beside its floor measured in the same
// iterations: the same pixels from two pictures made ahead, the shadow copied
// as it is and the composed record drawn turned in bands of rows, so that no
// fill is handed to Qt's thread pool (one draw of the whole picture turned
// wakes the pool and costs more CPU on all threads). The floor's frame is
// checked equal to the subject's before timing. "x_floor" is the frame's
// time over the floor's, "cpu_x_floor" the same in CPU time of all threads.
#include "bench_support.h"
#include "ui_kit/shadow_cache.h"
#include "widget/vinyl_disc_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

constexpr double kDiameter = 194.4;
constexpr QSize kFrame(360, 300);
constexpr QPointF kTopLeft(180 - kDiameter / 2, 150 - kDiameter / 2);
constexpr double kStep = 1.2;
constexpr int kFloorBandRows = 64;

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

// The least work for one frame: the shadow and the composed record made
// ahead, copied and turned.
class FloorFrame {
public:
    explicit FloorFrame(VinylDiscPainter& disc, const QImage& label)
        : m_shadow(ShadowCache::shared().shadowImage(QSizeF(kDiameter, kDiameter), kDiameter / 2,
                                                     VinylDiscPainter::kShadowRadius, 1.0,
                                                     QColor::fromRgbF(0, 0, 0, 0.42f)))
        , m_record(disc.record(QStringLiteral("track|0"), [&] { return label; }, 1.0))
    {
    }

    void paint(QImage& target, double angle) const
    {
        QPainter painter(&target);
        const double margin = ShadowCache::shadowMargin(VinylDiscPainter::kShadowRadius);
        painter.drawImage(kTopLeft + QPointF(VinylDiscPainter::kShadowOffsetX - margin,
                                             VinylDiscPainter::kShadowOffsetY - margin),
                          m_shadow);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = kTopLeft + QPointF(kDiameter / 2, kDiameter / 2);
        const QSizeF size = m_record.deviceIndependentSize();
        const QRect area = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).toAlignedRect();
        for (int top = area.top(); top <= area.bottom(); top += kFloorBandRows) {
            painter.save();
            painter.setClipRect(QRect(area.left(), top, area.width(), qMin(kFloorBandRows, area.bottom() + 1 - top)));
            painter.translate(centre);
            painter.rotate(angle);
            painter.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), m_record);
            painter.restore();
        }
    }

private:
    QImage m_shadow;
    QPixmap m_record;
};

void VinylDiscFrame(benchmark::State& state)
{
    VinylDiscPainter disc(kDiameter);
    const QImage label = sampleLabel();
    const QString key = QStringLiteral("track|0");
    const FloorFrame floor(disc, label);
    QImage floorTarget = frame();
    QImage target = frame();
    auto paintSubject = [&](double angle) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        disc.paint(painter, kTopLeft, angle, key, [&] { return label; });
    };
    // Same output: one frame of each, from a clear picture.
    floor.paint(floorTarget, 37);
    paintSubject(37);
    if (floorTarget != target)
        state.SkipWithError("the floor's frame differs from the record's");
    double floorAngle = 0;
    double angle = 0;
    bench::timeAgainstFloor(state, [&] {
        floor.paint(floorTarget, floorAngle);
        floorAngle += kStep;
    }, [&] {
        paintSubject(angle);
        angle += kStep;
    });
}

} // namespace

BENCHMARK(VinylDiscFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    return halvane::bench::runWithGuiApplication(argc, argv);
}
