#include "ui_kit/box_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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


// Where an image's longest run of equal neighbours (columns or rows) is cut
// short: items after `last` (the last one kept before the cut) move
// `removed` places towards the start.
struct RepeatCut {
    int last = 0;
    int removed = 0;

    // `equal[i]` says item i equals item i + 1; the cut keeps `reach` items
    // of the longest equal run on either side of it.
    static RepeatCut across(const std::vector<uchar>& equal, int reach)
    {
        int bestStart = 0;
        int bestLength = 0;
        for (int i = 0, start = 0; i <= int(equal.size()); ++i) {
            if (i < int(equal.size()) && equal[size_t(i)])
                continue;
            if (i - start > bestLength) {
                bestStart = start;
                bestLength = i - start;   // the run's items are start .. i
            }
            start = i + 1;
        }
        const int first = bestStart;
        const int lastOfRun = bestStart + bestLength;
        const int keptBefore = first + reach;
        const int keptAfter = lastOfRun - reach;
        if (keptAfter - keptBefore <= 1)
            return {};
        return {keptBefore, keptAfter - keptBefore - 1};
    }

    // The item of the shortened image that stands for item `i` of the whole.
    int shortenedIndex(int i) const
    {
        if (i <= last)
            return i;
        return std::max(last, i - removed);
    }
};

std::vector<uchar> equalNeighbourColumns(const QImage& image, int channels)
{
    const int width = image.width();
    std::vector<uchar> equal(size_t(std::max(0, width - 1)), 1);
    if (equal.empty())
        return equal;
    const int bytes = (width - 1) * channels;
    // Byte by byte first (each byte beside the same byte of the next
    // pixel), then gathered per pixel: both loops vectorise.
    std::vector<uchar> sameBytes(size_t(bytes), 1);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int b = 0; b < bytes; ++b)
            sameBytes[size_t(b)] &= uchar(row[b] == row[b + channels]);
    }
    for (int x = 0; x + 1 < width; ++x)
        for (int c = 0; c < channels; ++c)
            equal[size_t(x)] &= sameBytes[size_t(x * channels + c)];
    return equal;
}

std::vector<uchar> equalNeighbourRows(const QImage& image)
{
    std::vector<uchar> equal(size_t(std::max(0, image.height() - 1)), 0);
    const size_t bytes = size_t(image.width()) * size_t(image.depth() / 8);
    for (int y = 0; y + 1 < image.height(); ++y)
        equal[size_t(y)] = std::memcmp(image.constScanLine(y), image.constScanLine(y + 1), bytes) == 0;
    return equal;
}

// Copies row `from` into `to` (of the other image's width), mapping each
// column of `to`'s width through `columns` when lengthening, or picking the
// kept columns when shortening.
void copyRow(const uchar* from, uchar* to, int toWidth, const RepeatCut& columns, bool lengthen, int channels)
{
    const size_t pixel = size_t(channels);
    const int head = std::min(toWidth, columns.last + 1);
    std::memcpy(to, from, size_t(head) * pixel);
    if (lengthen) {
        const uchar* edge = from + size_t(columns.last) * pixel;
        for (int x = head; x < head + columns.removed && x < toWidth; ++x)
            std::memcpy(to + size_t(x) * pixel, edge, pixel);
        const int tail = toWidth - head - columns.removed;
        if (tail > 0)
            std::memcpy(to + size_t(head + columns.removed) * pixel, from + size_t(head) * pixel, size_t(tail) * pixel);
    } else {
        const int tail = toWidth - head;
        if (tail > 0)
            std::memcpy(to + size_t(head) * pixel, from + size_t(head + columns.removed) * pixel, size_t(tail) * pixel);
    }
}

QImage cutOut(const QImage& image, const RepeatCut& columns, const RepeatCut& rows, int channels)
{
    QImage shortened(image.width() - columns.removed, image.height() - rows.removed, image.format());
    for (int y = 0; y < shortened.height(); ++y) {
        const int from = y <= rows.last ? y : y + rows.removed;
        copyRow(image.constScanLine(from), shortened.scanLine(y), shortened.width(), columns, false, channels);
    }
    return shortened;
}

void fillBack(const QImage& shortened, QImage& image, const RepeatCut& columns, const RepeatCut& rows, int channels)
{
    for (int y = 0; y < image.height(); ++y)
        copyRow(shortened.constScanLine(rows.shortenedIndex(y)), image.scanLine(y), image.width(), columns, true,
                channels);
}

} // namespace

int halfWidthForSigma(double sigma)
{
    const double width = std::sqrt(4.0 * sigma * sigma + 1.0);
    return std::max(1, int(std::lround((width - 1.0) / 2.0)));
}

void blurEveryPixel(QImage& image, int halfWidth, int rounds)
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

void blur(QImage& image, int halfWidth, int rounds)
{
    const int channels = channelsOf(image.format());
    if (channels == 0 || halfWidth < 1 || image.isNull() || rounds < 1)
        return;
    // Inside a long enough run of equal columns (or rows) every blurred
    // column is the same as its neighbour, whatever the run's length: the
    // run is blurred at a length that keeps `reach` of it on either side of
    // the cut, and the cut is filled back with the column at its edge.
    const int reach = rounds * halfWidth + 1;
    const RepeatCut columns = RepeatCut::across(equalNeighbourColumns(image, channels), reach);
    const RepeatCut rows = RepeatCut::across(equalNeighbourRows(image), reach);
    if (columns.removed == 0 && rows.removed == 0) {
        blurEveryPixel(image, halfWidth, rounds);
        return;
    }
    QImage shortened = cutOut(image, columns, rows, channels);
    blurEveryPixel(shortened, halfWidth, rounds);
    fillBack(shortened, image, columns, rows, channels);
}

} // namespace halvane::BoxBlur
