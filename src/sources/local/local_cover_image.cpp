#include "sources/local/local_cover_image.h"

#include "media/scaled_cover.h"

#include <QBuffer>
#include <QImageReader>

namespace halvane {

namespace {

const QByteArray kJpegSignature = QByteArray::fromHex("FFD8FF");
const QByteArray kPngSignature = QByteArray::fromHex("89504E470D0A1A0A");

std::optional<QByteArray> cutAt(const QByteArray& bytes, const QByteArray& signature)
{
    const qsizetype start = bytes.indexOf(signature);
    if (start < 0)
        return std::nullopt;
    QByteArray cut = bytes.mid(start);
    if (!LocalCoverImage::decodes(cut))
        return std::nullopt;
    return cut;
}

// The decoder's format for bytes that begin with a known signature, so the
// reader need not ask every image plugin; empty lets it find the format.
QByteArray formatHint(const QByteArray& bytes)
{
    if (bytes.startsWith(kJpegSignature))
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith(kPngSignature))
        return QByteArrayLiteral("png");
    return {};
}

} // namespace

QSize LocalCoverImage::pixelSize(const QByteArray& bytes)
{
    QByteArray data = bytes;    // QBuffer needs a non-const array; this copy shares the bytes
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, formatHint(bytes));
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

bool LocalCoverImage::decodes(const QByteArray& bytes)
{
    return pixelSize(bytes).isValid();
}

std::optional<QByteArray> LocalCoverImage::repairImageData(const QByteArray& bytes)
{
    if (decodes(bytes))
        return bytes;
    if (auto jpeg = cutAt(bytes, kJpegSignature))
        return jpeg;
    return cutAt(bytes, kPngSignature);
}

QImage LocalCoverImage::decodeScaled(const QByteArray& bytes, const QSize& size)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, formatHint(bytes));
    return ScaledCover::read(reader, size);
}

} // namespace halvane
