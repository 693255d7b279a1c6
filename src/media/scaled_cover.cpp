/*
 * Shrinks pictures to a bounded longer side while they are decoded. If the reader knows the size
 * up front, `decode` fixes the target first and `read` hands it to the reader; otherwise the
 * picture is decoded whole and `fitted` shrinks it. Both paths end in `scaledTo`.
 */
#include "media/scaled_cover.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace halvane {

namespace {

QImage scaledTo(QImage image, const QSize& size)
{
    // A null image reports 0x0, which fittedSize turns into 1x1; the null test lets a failed
    // decode come back null.
    if (!image.isNull() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

int ScaledCover::sideFor(double devicePixelRatio)
{
    // A ratio of 1.25 gives 375; 3 gives 900, cut to 600 below.
    const double side = std::ceil(kLargestDrawnSide * std::max(1.0, devicePixelRatio));
    return int(std::min<double>(side, kMaxSide));
}

QSize ScaledCover::fittedSize(const QSize& pictureSize, int maxSide)
{
    const double w = pictureSize.width();
    const double h = pictureSize.height();
    const double longer = std::max(w, h);
    // Never enlarges. 3000x2 at 600 has scale 0.2 and gives 600x1, as height 0.4 rounds to 0 and
    // is raised to 1.
    const double scale = longer <= 1 ? 1.0 : std::min(1.0, maxSide / longer);
    return {std::max(1, static_cast<int>(std::round(w * scale))), std::max(1, static_cast<int>(std::round(h * scale)))};
}

QImage ScaledCover::read(QImageReader& reader, const QSize& size)
{
    const QSize original = reader.size();
    if (original.isValid() && original != size)
        reader.setScaledSize(size);
    return scaledTo(reader.read(), size);
}

QImage ScaledCover::decode(const QByteArray& bytes, int maxSide)
{
    QByteArray data = bytes;   // QBuffer needs a non-const array; this copy shares the bytes
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    const QSize original = reader.size();
    if (original.isValid() && !original.isEmpty())
        return read(reader, fittedSize(original, maxSide));
    // A format that tells its size only once decoded.
    return fitted(reader.read(), maxSide);
}

QImage ScaledCover::fitted(const QImage& image, int maxSide)
{
    return scaledTo(image, fittedSize(image.size(), maxSide));
}

} // namespace halvane
