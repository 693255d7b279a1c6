#pragma once

#include <QImage>
#include <QString>

namespace halvane {

// Paints the vinyl-record covers of albums that have no artwork: a diagonal
// gradient from one of six colour pairs (chosen by the texts), grooves, a
// label and the title and subtitle. Runs on any thread.
class GeneratedCoverPainter final {
public:
    static constexpr int kSize = 600;
    static constexpr int kPaletteSize = 6;

    // The colour pair for the texts: a djb2-style hash over the code points
    // of title + "|" + subtitle, in wrapping 64-bit arithmetic, modulo 6.
    static int paletteIndex(const QString& title, const QString& subtitle);

    // A new kSize × kSize opaque image; tails of texts that do not fit are elided.
    static QImage render(const QString& title, const QString& subtitle);
};

} // namespace halvane
