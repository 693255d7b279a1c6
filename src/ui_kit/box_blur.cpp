#include "ui_kit/box_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvane::BoxBlur {

namespace {

// Divides by a box window without a division per channel: (n * factor) >> 32
// equals n / window for every n below 2^32 / window, and a channel's sum
// stays below 256 * window, so the result is exact for windows under 4096.
class WindowDivisor {
public:
    explicit WindowDivisor(int window)
        : m_window(quint32(window))
        , m_half(quint32(window / 2))
        , m_factor((quint64(1) << 32) / quint64(window) + 1)
        , m_exact(window < 4096)
    {
    }

    // The rounded mean of a channel summed over the window.
    uchar mean(quint32 sum) const
    {
        const quint32 n = sum + m_half;
        return uchar(m_exact ? quint32((quint64(n) * m_factor) >> 32) : n / m_window);
    }

private:
    quint32 m_window;
    quint32 m_half;
    quint64 m_factor;
    bool m_exact;
};

// The image's rows as bytes: `channels` interleaved 8-bit channels a pixel.
struct Plane {
    uchar* bits;
    qsizetype stride;
    int width;
    int height;
    int channels;

    uchar* row(int y) const { return bits + y * stride; }
};

// Along each row, from `from` into `to` (same shape, different memory).
void passAlongRows(const Plane& from, const Plane& to, int half, const WindowDivisor& divisor)
{
    const int channels = from.channels;
    const int length = from.width;
    std::vector<quint32> sums(static_cast<size_t>(channels), 0);
    for (int y = 0; y < from.height; ++y) {
        const uchar* in = from.row(y);
        uchar* out = to.row(y);
        std::fill(sums.begin(), sums.end(), 0);
        for (int i = 0; i <= half && i < length; ++i)
            for (int c = 0; c < channels; ++c)
                sums[size_t(c)] += in[i * channels + c];
        for (int x = 0; x < length; ++x) {
            for (int c = 0; c < channels; ++c)
                out[x * channels + c] = divisor.mean(sums[size_t(c)]);
            if (x - half >= 0)
                for (int c = 0; c < channels; ++c)
                    sums[size_t(c)] -= in[(x - half) * channels + c];
            if (x + half + 1 < length)
                for (int c = 0; c < channels; ++c)
                    sums[size_t(c)] += in[(x + half + 1) * channels + c];
        }
    }
}

// Down each column, walked a row at a time so that memory is read in order:
// one running sum per column and channel.
void passDownColumns(const Plane& from, const Plane& to, int half, const WindowDivisor& divisor)
{
    const int bytes = from.width * from.channels;
    const int length = from.height;
    std::vector<quint32> sums(size_t(bytes), 0);
    auto add = [&](int y) {
        const uchar* in = from.row(y);
        for (int b = 0; b < bytes; ++b)
            sums[size_t(b)] += in[b];
    };
    auto subtract = [&](int y) {
        const uchar* in = from.row(y);
        for (int b = 0; b < bytes; ++b)
            sums[size_t(b)] -= in[b];
    };
    for (int y = 0; y <= half && y < length; ++y)
        add(y);
    for (int y = 0; y < length; ++y) {
        uchar* out = to.row(y);
        for (int b = 0; b < bytes; ++b)
            out[b] = divisor.mean(sums[size_t(b)]);
        if (y - half >= 0)
            subtract(y - half);
        if (y + half + 1 < length)
            add(y + half + 1);
    }
}

int channelsOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_ARGB32_Premultiplied: return 4;
    case QImage::Format_Alpha8: return 1;
    default: return 0;
    }
}

} // namespace

int halfWidthForSigma(double sigma)
{
    const double width = std::sqrt(4.0 * sigma * sigma + 1.0);
    return std::max(1, int(std::lround((width - 1.0) / 2.0)));
}

void blur(QImage& image, int halfWidth, int rounds)
{
    const int channels = channelsOf(image.format());
    if (channels == 0 || halfWidth < 1 || image.isNull())
        return;
    // Rows go into the scratch copy and columns come back, so each round
    // ends in `image` and no pass allocates.
    std::vector<uchar> scratch(size_t(image.width()) * size_t(channels) * size_t(image.height()));
    const Plane picture{image.bits(), image.bytesPerLine(), image.width(), image.height(), channels};
    const Plane spare{scratch.data(), qsizetype(image.width()) * channels, image.width(), image.height(), channels};
    const WindowDivisor divisor(2 * halfWidth + 1);
    for (int round = 0; round < rounds; ++round) {
        passAlongRows(picture, spare, halfWidth, divisor);
        passDownColumns(spare, picture, halfWidth, divisor);
    }
}

} // namespace halvane::BoxBlur
