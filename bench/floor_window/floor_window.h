#pragma once

#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>

namespace halvane::bench {

// The window of the start-up floors: a plain backdrop with one rounded card
// that carries a Chinese and a Latin line and, once records are given, a row
// of record cards with their titles.
class FloorWindow final : public QWidget {
public:
    static constexpr int kRecordCards = 11;

    FloorWindow();
    // Draws the first kRecordCards titles as cards from the next frame on.
    void showRecords(QStringList titles);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintRecords(QPainter& painter) const;

    QStringList m_records;
};

// Runs a floor program: makes the application with the start-up probe
// installed, shows a FloorWindow, hands it to `shown` and runs the event loop.
int runFloorWindow(int argc, char** argv, std::chrono::steady_clock::time_point mainEntered,
                   const std::function<void(FloorWindow&)>& shown);

} // namespace halvane::bench
