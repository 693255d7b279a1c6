#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace halvane {

// The finish layer over a cover, chosen in the settings ("sd.finish"): none,
// a sleeve gloss (a diagonal sheen and a faint ring) or a vintage paper
// grain (a brown vignette and a soft cream ring).
enum class CoverFinish { none, sleeveGloss, paperGrain };

// "纯净高清" is none, "复古纸质微粒" the paper grain; "唱片保护套反光" and any
// other text the sleeve gloss.
CoverFinish coverFinishFromRaw(const QString& finishRaw);

// Paints the finish over a cover filling `square`.
void paintCoverFinish(QPainter& painter, const QRectF& square, CoverFinish finish);

} // namespace halvane
