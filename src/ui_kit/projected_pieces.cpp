#include "ui_kit/projected_pieces.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvane {

namespace {

// Device rows per band between the edges: three spans a row.
constexpr int kInteriorRows = 24;
// Device rows and columns per piece on a slanted edge: up to one span per
// pixel of the edge, plus the band's three a row.
constexpr int kEdgeRows = 8;
constexpr int kEdgeColumns = 40;
// Source pixels kept beyond a piece, so smooth sampling near its border
// reads the same neighbours as a whole draw.
constexpr int kSourceMargin = 2;

struct Projection {
    const QPixmap& pixmap;
    QRectF target;
    QTransform transform;   // target to the painter's base coordinates
    QTransform base;        // the painter's own
    QTransform fromDevice;  // device pixels to target
    qreal dpr = 1;
};

// The device rows [first, last) that the edge from `a` to `b` crosses.
std::pair<int, int> rowsOf(QPointF a, QPointF b)
{
    return {int(std::floor(std::min(a.y(), b.y()))), int(std::ceil(std::max(a.y(), b.y())))};
}

// Where source column or row `texel` of `size` falls on the target side
// from `from` to `to`; the ends land exactly on the target's own edges.
qreal targetAt(qreal texel, qreal size, qreal from, qreal to)
{
    if (texel <= 0)
        return from;
    if (texel >= size)
        return to;
    return from + texel * (to - from) / size;
}

// Draws the part of the projection that reaches device rectangle `piece`,
// clipped to it.
void drawPiece(QPainter& painter, const Projection& pr, const QRect& piece)
{
    const QRectF reach = pr.fromDevice.map(QPolygonF(QRectF(piece))).boundingRect() & pr.target;
    if (reach.isEmpty() || !std::isfinite(reach.width()) || !std::isfinite(reach.height()))
        return;
    const qreal w = pr.pixmap.width();
    const qreal h = pr.pixmap.height();
    const qreal kx = w / pr.target.width();
    const qreal ky = h / pr.target.height();
    const qreal left = std::max(0.0, std::floor((reach.left() - pr.target.left()) * kx) - kSourceMargin);
    const qreal top = std::max(0.0, std::floor((reach.top() - pr.target.top()) * ky) - kSourceMargin);
    const qreal right = std::min(w, std::ceil((reach.right() - pr.target.left()) * kx) + kSourceMargin);
    const qreal bottom = std::min(h, std::ceil((reach.bottom() - pr.target.top()) * ky) + kSourceMargin);
    if (right <= left || bottom <= top)
        return;
    const QRectF part(QPointF(targetAt(left, w, pr.target.left(), pr.target.right()),
                              targetAt(top, h, pr.target.top(), pr.target.bottom())),
                      QPointF(targetAt(right, w, pr.target.left(), pr.target.right()),
                              targetAt(bottom, h, pr.target.top(), pr.target.bottom())));
    painter.save();
    painter.resetTransform();
    painter.setClipRect(QRectF(QPointF(piece.topLeft()) / pr.dpr, QSizeF(piece.size()) / pr.dpr), Qt::IntersectClip);
    painter.setTransform(pr.transform * pr.base);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(part, pr.pixmap, QRectF(QPointF(left, top), QPointF(right, bottom)));
    painter.restore();
}

} // namespace

void drawProjectedInPieces(QPainter& painter, const QPixmap& pixmap, const QRectF& target, const QTransform& transform)
{
    if (pixmap.isNull() || target.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform base = painter.transform();
    const QTransform toDevice = transform * base * QTransform::fromScale(dpr, dpr);
    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    if (!invertible)
        return;
    const Projection pr{pixmap, target, transform, base, fromDevice, dpr};
    const QPolygonF quad = toDevice.map(QPolygonF(target));   // top left, top right, bottom right, bottom left
    const std::pair<int, int> topEdge = rowsOf(quad[0], quad[1]);
    const std::pair<int, int> bottomEdge = rowsOf(quad[3], quad[2]);
    const QRect area = quad.boundingRect().toAlignedRect();
    const auto within = [](int y, const std::pair<int, int>& rows) { return y >= rows.first && y < rows.second; };
    for (int y = area.top(); y <= area.bottom();) {
        const bool onTop = within(y, topEdge);
        if (onTop || within(y, bottomEdge)) {
            const int rows = std::min(kEdgeRows, (onTop ? topEdge : bottomEdge).second - y);
            for (int x = area.left(); x <= area.right(); x += kEdgeColumns)
                drawPiece(painter, pr, QRect(x, y, std::min(kEdgeColumns, area.right() + 1 - x), rows));
            y += rows;
            continue;
        }
        int end = std::min(y + kInteriorRows, area.bottom() + 1);
        for (const std::pair<int, int>& edge : {topEdge, bottomEdge}) {
            if (y < edge.first)
                end = std::min(end, edge.first);
        }
        drawPiece(painter, pr, QRect(area.left(), y, area.width(), end - y));
        y = end;
    }
}

} // namespace halvane
