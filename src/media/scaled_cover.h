#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QImageReader;

namespace halvane {

// Covers as the views keep them: no view draws a cover larger than
// kLargestDrawnSide points (the shop's now-playing record), kMaxSide pixels
// on a double-density screen, so pictures are shrunk to a longer side of at
// most kMaxSide (or the side the screens need, `sideFor`), keeping their
// proportions, as they are decoded. A large picture is never held whole in
// memory. Safe on any thread.
class ScaledCover final {
public:
    static constexpr int kLargestDrawnSide = 300;
    static constexpr int kMaxSide = 2 * kLargestDrawnSide;

    // The longest side, in pixels, that covers drawn on screens of
    // `devicePixelRatio` need: kLargestDrawnSide at 1, up to kMaxSide.
    static int sideFor(double devicePixelRatio);

    // The size a picture of `pictureSize` is kept at.
    static QSize fittedSize(const QSize& pictureSize, int maxSide = kMaxSide);

    // Decodes the reader's picture at `size`, letting the decoder shrink it
    // where the format allows; null when it does not decode.
    static QImage read(QImageReader& reader, const QSize& size);

    // The picture in `bytes` at its fitted size; null when it does not decode.
    static QImage decode(const QByteArray& bytes, int maxSide = kMaxSide);

    // `image` shrunk to its fitted size (as it is when already within it).
    static QImage fitted(const QImage& image, int maxSide);
};

} // namespace halvane
