#pragma once

#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace halvane {

// The now-playing page's vinyl disc: a dark record with eight grooves, a
// two-band sheen, three highlight arcs, a label running from the genre's
// accent to the shop's red, a label rim and a spindle hole, under a soft
// shadow. Drawn only from shapes and gradients; everything but the shadow
// is composed once per (label colour, theme, device pixel ratio) and each
// frame draws that picture turned.
class ShopVinylDisc final {
public:
    static constexpr double kDiameter = 268;

    // What paint() covers: the square and its shadow.
    static QRectF paintedRect(QPointF topLeft);

    // The disc centred in a kDiameter square at `topLeft`, turned by `angle`
    // degrees clockwise.
    void paint(QPainter& painter, QPointF topLeft, double angle, const QString& labelHex, bool seasonal);

    // The composed disc (no shadow) at `dpr`, in a picture with a
    // transparent rim (see TurnedPicture).
    QPixmap record(const QString& labelHex, bool seasonal, qreal dpr);

private:
    static void compose(QPainter& painter, const QString& labelHex, bool seasonal);

    QString m_key;
    QPixmap m_record;
};

} // namespace halvane
