#pragma once

#include "model/demo_cover_design.h"

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace halvane {

// Paints the record sleeves of the six demo designs, with an album title and
// an artist written at the bottom. Runs on any thread.
class PlaceholderPainter final {
public:
    static constexpr int kSize = 512;

    // A new kSize × kSize image: the design's picture, the title in upper
    // case, the subtitle as given and a faint frame.
    static QImage render(DemoCoverDesign design, const QString& title, const QString& subtitle);
    // The same sleeve drawn straight into `square` of `painter`, at the
    // painter's own resolution: no kSize image is made.
    static void paint(QPainter& painter, const QRectF& square, DemoCoverDesign design, const QString& title,
                      const QString& subtitle);
};

} // namespace halvane
