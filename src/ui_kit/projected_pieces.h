#pragma once

#include <QRectF>
#include <QTransform>

class QPainter;
class QPixmap;

namespace halvane {

// Draws `pixmap` into `target` under `transform` (combined with the
// painter's own), smoothly and antialiased like drawProjected, in pieces
// small enough that no fill of the raster engine goes to Qt's thread pool.
//
// The engine hands a fill to its pool when it makes about 96 spans or more
// in the rows the clip lets through, counted across the whole width of the
// outline (a narrow clip does not lower the count), and waking the pool for
// a card redrawn on every frame costs more than the fill. The rows between the top and bottom edges make three spans a row
// (upright sides: the content turns about a vertical axis) and go in bands;
// a slanted top or bottom edge makes a span for every pixel it crosses, so
// its rows go in short pieces, each drawing only the part of `target` that
// reaches it. Pixels inside the edges are the ones drawProjected gives; on
// the top and bottom edges the coverage may differ by a level or two where
// an edge is cut into pieces. The painter is left as it was.
void drawProjectedInPieces(QPainter& painter, const QPixmap& pixmap, const QRectF& target, const QTransform& transform);

} // namespace halvane
