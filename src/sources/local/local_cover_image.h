#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace halvane {

// Embedded cover pictures: the test that bytes are an image, the repair of
// pictures with bytes in front of them, and the decode for the cover file.
// All three use one decoder (QImageReader), so every picture that passes the
// test can be decoded for writing. Safe on any thread.
class LocalCoverImage final {
public:
    // True when the bytes are a picture the decoder reads (format and a
    // non-empty size recognised from the header).
    static bool decodes(const QByteArray& bytes);

    // The bytes when they decode; else the bytes from the first JPEG
    // signature (FF D8 FF) to the end when those decode; else the bytes
    // from the first PNG signature to the end when those decode; else none.
    static std::optional<QByteArray> repairImageData(const QByteArray& bytes);

    // The picture's pixel size; invalid when the bytes do not decode.
    static QSize pixelSize(const QByteArray& bytes);

    // The picture decoded at the given pixel size; null on failure.
    static QImage decodeScaled(const QByteArray& bytes, const QSize& size);
};

} // namespace halvane
