#include "app/encoded_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <cstring>

namespace halvane {

namespace {

// zlib's fastest level: the icon's flat gradients still pack to about a
// tenth of their pixels.
constexpr int kCompressionLevel = 1;
constexpr QImage::Format kPackedFormat = QImage::Format_ARGB32_Premultiplied;

// The pixels packed with zlib rather than written as PNG: an image writer
// loads every image format plugin there is (and the libraries they bring)
// to ask whether one of them would rather write the PNG, and they would
// then stay loaded for the whole run.
class EncodedIconEngine final : public QIconEngine {
public:
    EncodedIconEngine(QByteArray packed, QSize size) : m_packed(std::move(packed)), m_size(size) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->drawImage(rect, decoded(rect.size()));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return m_size.scaled(size, Qt::KeepAspectRatio).boundedTo(m_size);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return QPixmap::fromImage(decoded(actualSize(size, mode, state)));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {m_size}; }

    QIconEngine* clone() const override { return new EncodedIconEngine(m_packed, m_size); }

    QString key() const override { return QStringLiteral("halvane.encoded"); }

private:
    QImage decoded(QSize size) const
    {
        const QByteArray pixels = qUncompress(m_packed);
        QImage image(m_size, kPackedFormat);
        if (image.isNull() || pixels.size() != image.sizeInBytes())
            return {};
        std::memcpy(image.bits(), pixels.constData(), size_t(pixels.size()));
        if (image.size() != size && !size.isEmpty())
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }

    QByteArray m_packed;
    QSize m_size;
};

} // namespace

QIcon EncodedIcon::fromImage(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage pixels = image.convertToFormat(kPackedFormat);
    QByteArray packed = qCompress(pixels.constBits(), qsizetype(pixels.sizeInBytes()), kCompressionLevel);
    if (packed.isEmpty())
        return QIcon(QPixmap::fromImage(image));
    packed.squeeze();
    return QIcon(new EncodedIconEngine(std::move(packed), pixels.size()));
}

} // namespace halvane
