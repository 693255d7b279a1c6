#pragma once

#include <QList>
#include <QPointF>
#include <QString>

namespace halvane {

// The falling snow of the winter night shop theme: a fixed list of flakes
// made from a count (the same list on every run), and where each flake is
// at a time. A flake only depends on the clock.
struct FlakeSpec {
    double xFrac = 0;     // home position across the width, 0 ... 0.99
    double speed = 0;     // falls per second
    double phase = 0;     // head start of the fall, 0 ... 0.99
    double size = 0;      // glyph size in points
    double opacity = 0;   // peak opacity
    double drift = 0;     // sway amplitude in points
    QString glyph;

    bool operator==(const FlakeSpec&) const = default;
};

// A flake at one moment: its glyph centre and alpha (0 ... opacity).
struct FlakeFrame {
    QPointF centre;
    double alpha = 0;
};

class SnowFlakes final {
public:
    // The backdrop's number of flakes.
    static constexpr int kBackdropFlakeCount = 30;
    // Each fall starts and ends this far outside the top and bottom edges.
    static constexpr double kFallOverscan = 20;

    static QList<FlakeSpec> make(int count);
    // `seconds` since 1 January 2001 UTC; a canvas of `width` × `height`.
    static FlakeFrame at(const FlakeSpec& flake, double seconds, double width, double height);
    // The fall's progress 0 ≤ p < 1.
    static double progress(const FlakeSpec& flake, double seconds);
    // Alpha of a flake at progress p: fades in over 12 %, out over the last 15 %.
    static double alphaAt(const FlakeSpec& flake, double p);
};

} // namespace halvane
