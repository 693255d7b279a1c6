#include "app/encoded_icon.h"

#include <QBuffer>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace halvane {

namespace {

// Qt's PNG quality 80 is zlib's fastest compression level (1): the icon's
// flat gradients still pack well.
constexpr int kPngQuality = 80;

class EncodedIconEngine final : public QIconEngine {
public:
    EncodedIconEngine(QByteArray png, QSize size) : m_png(std::move(png)), m_size(size) {}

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

    QIconEngine* clone() const override { return new EncodedIconEngine(m_png, m_size); }

    QString key() const override { return QStringLiteral("halvane.encoded"); }

private:
    QImage decoded(QSize size) const
    {
        QImage image = QImage::fromData(m_png, "PNG");
        if (!image.isNull() && image.size() != size && !size.isEmpty())
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }

    QByteArray m_png;
    QSize m_size;
};

} // namespace

QIcon EncodedIcon::fromImage(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", kPngQuality))
        return QIcon(QPixmap::fromImage(image));
    png.squeeze();
    return QIcon(new EncodedIconEngine(std::move(png), image.size()));
}

} // namespace halvane
