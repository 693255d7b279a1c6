#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace halvane::bench {

// A square picture with a diagonal gradient, standing in for a cover.
inline QImage gradientImage(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor(230, 90, 80));
    gradient.setColorAt(1, QColor(30, 40, 90));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Runs the registered benchmarks inside a GUI application (offscreen unless
// the caller chose a platform).
inline int runWithGuiApplication(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace halvane::bench
