#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace halvane::test {

// A premultiplied picture of `logical` points at `dpr` pixels a point,
// filled with `background`: what a view's paint is drawn onto in tests.
inline QImage filledCanvas(QSize logical, qreal dpr, QColor background)
{
    QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(background);
    return image;
}

} // namespace halvane::test
