#pragma once

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace halvane {

// The vinyl style's record: a dark disc with grooves, a sheen, a white tick
// near its edge, the cover as its label and a spindle, under a soft shadow.
// Everything but the shadow is composed once per (diameter, device pixel
// ratio, label) into one picture that each frame draws turned; the shadow
// comes from the shadow cache and does not turn.
class VinylDiscPainter final {
public:
    static constexpr double kLabelShare = 0.36;
    static constexpr int kGrooveCount = 8;
    static constexpr double kShadowRadius = 16;
    static constexpr double kShadowOffsetX = 6;
    static constexpr double kShadowOffsetY = 10;

    explicit VinylDiscPainter(double diameter) : m_diameter(diameter) {}

    double diameter() const { return m_diameter; }

    // The label image, asked for only when the record is recomposed.
    using LabelSource = std::function<QImage()>;

    // The record with its top-left at `topLeft`, turned by `angle` degrees;
    // `labelKey` names the label image (a new key recomposes the record).
    void paint(QPainter& painter, QPointF topLeft, double angle, const QString& labelKey, const LabelSource& label);
    // What painting may touch, shadow included.
    QRectF bounds(QPointF topLeft) const;

    // The composed record (without its shadow) for a label, at `dpr`, in a
    // picture with a transparent rim (see TurnedPicture).
    QPixmap record(const QString& labelKey, const LabelSource& label, qreal dpr);

private:
    void compose(QPainter& painter, const QImage& label) const;
    void paintDisc(QPainter& painter) const;
    void paintSheen(QPainter& painter) const;
    void paintMarker(QPainter& painter) const;
    void paintLabel(QPainter& painter, const QImage& label) const;

    double m_diameter;
    QString m_key;
    QPixmap m_record;
};

} // namespace halvane
