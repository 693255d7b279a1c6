#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QImageReader;

namespace halvane {

// Covers as the views keep them: no view draws a cover larger than
// kMaxSide pixels (the largest, the shop's now-playing record, on a
// double-density screen), so pictures are shrunk to a longer side of at
// most kMaxSide, keeping their proportions, as they are decoded. A large
// picture is never held whole in memory. Safe on any thread.
class ScaledCover final {
public:
    static constexpr int kMaxSide = 600;

    // The size a picture of `pictureSize` is kept at.
    static QSize fittedSize(const QSize& pictureSize);

    // Decodes the reader's picture at `size`, letting the decoder shrink it
    // where the format allows; null when it does not decode.
    static QImage read(QImageReader& reader, const QSize& size);

    // The picture in `bytes` at its fitted size; null when it does not decode.
    static QImage decode(const QByteArray& bytes);
};

} // namespace halvane
