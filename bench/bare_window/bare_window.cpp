// The floor of the start-up benchmark: a bare Qt Widgets program that shows
// one window, with the application's start-up probe compiled in and no
// other library linked.
#include "app/startup_probe.h"

#include <QApplication>
#include <QWidget>

#include <chrono>

int main(int argc, char** argv)
{
    const auto mainEntered = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    halvane::StartupProbe::installIfAsked(mainEntered);
    QWidget window;
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
