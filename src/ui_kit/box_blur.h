#pragma once

#include <QImage>

namespace halvane {

// Repeated box passes along the rows and down the columns of an image, each
// pixel channel becoming the rounded mean of its window, with transparent
// (zero) outside the image. Three rounds approximate a Gaussian.
// Works on 8-bit channels: premultiplied ARGB32 (four a pixel) or Alpha8.
namespace BoxBlur {

// The box half-width whose three rounds approximate a Gaussian of `sigma`
// pixels (ideal box width sqrt(12 sigma^2 / 3 + 1)); at least 1.
int halfWidthForSigma(double sigma);

// Blurs `image` in place with `rounds` row-and-column passes of windows
// 2 * halfWidth + 1 wide. Other formats are left as they are. A long run of
// equal columns or rows (the straight sides of a shadow's shape) costs no
// more than a short one; the result is that of blurEveryPixel.
void blur(QImage& image, int halfWidth, int rounds = 3);

// The same blur worked out at every pixel.
void blurEveryPixel(QImage& image, int halfWidth, int rounds = 3);

} // namespace BoxBlur

} // namespace halvane
