#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace halvane::test {

// The PNG bytes of a plain image of the given size.
inline QByteArray pngBytes(int width, int height = 0, const QColor& color = QColor(200, 40, 60))
{
    QImage image(width, height > 0 ? height : width, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline bool isJpeg(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xD8");
}

} // namespace halvane::test
