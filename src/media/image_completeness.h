#pragma once

#include <QByteArrayView>

namespace halvane {

// Whether the bytes of a downloaded picture run to the end its own format
// marks. A reply cut short by broken framing can still decode: a JPEG
// missing its second half comes out with a grey lower half, so a picture is
// kept only when it is whole. JPEG (up to its end-of-image marker after the
// last scan), PNG (up to its IEND chunk), WebP (as long as its RIFF header
// says), BMP (every row of pixels its header counts, or the data size it
// gives) and GIF (its blocks up to the trailer) are checked. Bytes of any
// other format are not known to be whole, so they are not taken.
class ImageCompleteness final {
public:
    static bool isComplete(QByteArrayView bytes);

    static bool isCompleteJpeg(QByteArrayView bytes);
    static bool isCompletePng(QByteArrayView bytes);
    static bool isCompleteWebP(QByteArrayView bytes);
    static bool isCompleteBmp(QByteArrayView bytes);
    static bool isCompleteGif(QByteArrayView bytes);
};

} // namespace halvane
