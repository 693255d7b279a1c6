/*
 * Draws icons from code: each symbol is composed of shapes that are added to or cut from one
 * outline, which is then cached and scaled on demand. A name is resolved through the `kNames`
 * table, `symbolPath` looks up or builds the outline for a symbol and weight, and `drawSymbol`
 * fills it at the wanted centre. Building runs through four group functions that share one
 * Builder, and the order of their calls on it matters, because a cut removes just what was added
 * before it.
 */
#include "ui_kit/symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace halvane {

namespace {

struct NamedSymbol {
    const char* name;
    Symbol symbol;
};

// Names and symbols are looked up here in both directions, and `allSymbolNames` returns this
// order. A new symbol needs an entry here as well as a case in one of the build functions.
constexpr std::array kNames = {
    NamedSymbol{"play.fill", Symbol::PlayFill},
    NamedSymbol{"pause.fill", Symbol::PauseFill},
    NamedSymbol{"backward.fill", Symbol::BackwardFill},
    NamedSymbol{"forward.fill", Symbol::ForwardFill},
    NamedSymbol{"backward.end.fill", Symbol::BackwardEndFill},
    NamedSymbol{"forward.end.fill", Symbol::ForwardEndFill},
    NamedSymbol{"play.circle.fill", Symbol::PlayCircleFill},
    NamedSymbol{"chevron.left", Symbol::ChevronLeft},
    NamedSymbol{"chevron.right", Symbol::ChevronRight},
    NamedSymbol{"ellipsis", Symbol::Ellipsis},
    NamedSymbol{"checkmark", Symbol::Checkmark},
    NamedSymbol{"checkmark.circle.fill", Symbol::CheckmarkCircleFill},
    NamedSymbol{"xmark", Symbol::Xmark},
    NamedSymbol{"xmark.circle.fill", Symbol::XmarkCircleFill},
    NamedSymbol{"magnifyingglass", Symbol::Magnifyingglass},
    NamedSymbol{"music.note", Symbol::MusicNote},
    NamedSymbol{"quote.bubble", Symbol::QuoteBubble},
    NamedSymbol{"text.quote", Symbol::TextQuote},
    NamedSymbol{"repeat", Symbol::Repeat},
    NamedSymbol{"repeat.1", Symbol::Repeat1},
    NamedSymbol{"shuffle", Symbol::Shuffle},
    NamedSymbol{"list.bullet", Symbol::ListBullet},
    NamedSymbol{"line.3.horizontal", Symbol::Line3Horizontal},
    NamedSymbol{"gearshape", Symbol::Gearshape},
    NamedSymbol{"arrow.clockwise", Symbol::ArrowClockwise},
    NamedSymbol{"arrow.uturn.backward.circle.fill", Symbol::ArrowUturnBackwardCircleFill},
    NamedSymbol{"arrow.up.left.and.arrow.down.right", Symbol::ArrowUpLeftAndArrowDownRight},
    NamedSymbol{"opticaldisc", Symbol::Opticaldisc},
    NamedSymbol{"snowflake", Symbol::Snowflake},
    NamedSymbol{"flame.fill", Symbol::FlameFill},
    NamedSymbol{"pip.enter", Symbol::PipEnter},
    NamedSymbol{"folder.badge.plus", Symbol::FolderBadgePlus},
    NamedSymbol{"folder.fill.badge.plus", Symbol::FolderFillBadgePlus},
    NamedSymbol{"waveform.and.mic", Symbol::WaveformAndMic},
};

// Geometry is written in a unit box: the symbol spans about -0.45 ... 0.45
// of the font size, y down. Strokes are turned into fills, so every symbol
// is one filled outline. The builder works at kWorkScale because Qt's path
// operations flatten curves to a fixed absolute tolerance.
constexpr qreal kWorkScale = 100.0;

// Collects one outline at the working scale. Callers pass unit-box paths, and `work` or `strokeOf`
// scales them up before they are united with the result or subtracted from it.
class Builder {
public:
    // Line thickness as a share of the font size, growing linearly with weight and clamped at both
    // ends: weight 100 gives 0.05, 400 gives 0.05 + 0.075 * 0.375 = 0.078, and 900 gives 0.125.
    explicit Builder(QFont::Weight weight)
        : m_line(0.05 + 0.075 * qBound(0.0, (int(weight) - 100) / 800.0, 1.0))
    {
    }

    qreal line() const { return m_line; }

    void fill(const QPainterPath& path) { m_result = m_result.united(work(path)); }
    void stroke(const QPainterPath& path, qreal scale = 1.0) { m_result = m_result.united(strokeOf(path, scale)); }
    void cut(const QPainterPath& path) { m_result = m_result.subtracted(work(path)); }
    void cutStroke(const QPainterPath& path, qreal scale = 1.0) { m_result = m_result.subtracted(strokeOf(path, scale)); }

    static QPainterPath work(const QPainterPath& path) { return QTransform::fromScale(kWorkScale, kWorkScale).map(path); }

    // The stroke outline, at the working scale.
    QPainterPath strokeOf(const QPainterPath& path, qreal scale = 1.0) const
    {
        QPainterPathStroker stroker;
        // The path is scaled before stroking, so the width must be scaled too: at weight 400 and
        // scale 1 it is about 7.8 working units.
        stroker.setWidth(m_line * scale * kWorkScale);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        return stroker.createStroke(work(path));
    }

    QPainterPath result() const { return m_result; }

private:
    qreal m_line;
    QPainterPath m_result;
};

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath roundedRect(QRectF rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A filled triangle with slightly rounded corners.
void roundedTriangle(Builder& b, std::initializer_list<QPointF> points)
{
    const QPainterPath tri = polyline(points, true);
    b.fill(tri);
    // The round joins of this thin outline soften the corners. It also pushes every edge out by
    // half its width, about 0.018 at weight 400, so filled triangles grow a little with the
    // weight.
    b.stroke(tri, 0.45);
}

// Strokes an open head whose two barbs run back from the tip at 45 degrees. For tip (0.38, -0.22),
// direction (1, 0) and length 0.1 they end at (0.28, -0.12) and (0.28, -0.32). The direction may
// have any length but zero, as it is divided by its norm.
void arrowHead(Builder& b, QPointF tip, QPointF direction, qreal length = 0.13)
{
    const qreal norm = std::hypot(direction.x(), direction.y());
    const QPointF d = direction / norm;
    const QPointF n(-d.y(), d.x());
    b.stroke(polyline({tip - length * d + length * n, tip, tip - length * d - length * n}));
}

void playTriangle(Builder& b, qreal scale = 1.0, QPointF at = {})
{
    roundedTriangle(b, {at + scale * QPointF(-0.26, -0.36), at + scale * QPointF(0.36, 0.0),
                        at + scale * QPointF(-0.26, 0.36)});
}

void buildTransport(Builder& b, Symbol symbol)
{
    switch (symbol) {
    case Symbol::PlayFill:
        playTriangle(b);
        break;
    case Symbol::PauseFill:
        b.fill(roundedRect(QRectF(-0.27, -0.36, 0.18, 0.72), 0.04));
        b.fill(roundedRect(QRectF(0.09, -0.36, 0.18, 0.72), 0.04));
        break;
    case Symbol::ForwardFill:
        // The tip of this triangle touches the back edge of the next at x = 0, so the union joins
        // the two into one shape.
        roundedTriangle(b, {{-0.42, -0.28}, {0.0, 0.0}, {-0.42, 0.28}});
        roundedTriangle(b, {{0.0, -0.28}, {0.42, 0.0}, {0.0, 0.28}});
        break;
    case Symbol::BackwardFill:
        roundedTriangle(b, {{0.42, -0.28}, {0.0, 0.0}, {0.42, 0.28}});
        roundedTriangle(b, {{0.0, -0.28}, {-0.42, 0.0}, {0.0, 0.28}});
        break;
    case Symbol::ForwardEndFill:
        roundedTriangle(b, {{-0.36, -0.33}, {0.22, 0.0}, {-0.36, 0.33}});
        // The bar starts at 0.26. The rounded tip before it reaches 0.22 plus half its outline,
        // 0.248 at the heaviest weight, so a gap remains at every weight.
        b.fill(roundedRect(QRectF(0.26, -0.34, 0.11, 0.68), 0.03));
        break;
    case Symbol::BackwardEndFill:
        roundedTriangle(b, {{0.36, -0.33}, {-0.22, 0.0}, {0.36, 0.33}});
        b.fill(roundedRect(QRectF(-0.37, -0.34, 0.11, 0.68), 0.03));
        break;
    case Symbol::PlayCircleFill:
        b.fill(circle({}, 0.46));
        // A plain polygon, because `roundedTriangle` can only add to the outline. The disc has to
        // be there first for the cut to take effect.
        b.cut(polyline({{-0.1, -0.19}, {0.22, 0.0}, {-0.1, 0.19}}, true));
        break;
    default:
        break;
    }
}

void buildMarks(Builder& b, Symbol symbol)
{
    switch (symbol) {
    case Symbol::ChevronLeft:
        b.stroke(polyline({{0.12, -0.38}, {-0.16, 0.0}, {0.12, 0.38}}), 1.25);
        break;
    case Symbol::ChevronRight:
        b.stroke(polyline({{-0.12, -0.38}, {0.16, 0.0}, {-0.12, 0.38}}), 1.25);
        break;
    case Symbol::Ellipsis:
        // The dots follow the weight: the radius is 0.080 at weight 400 and 0.101 at 900, which
        // still leaves space between centres 0.32 apart.
        for (qreal x : {-0.32, 0.0, 0.32})
            b.fill(circle({x, 0.0}, 0.045 + b.line() * 0.45));
        break;
    case Symbol::Checkmark:
        b.stroke(polyline({{-0.34, 0.02}, {-0.1, 0.3}, {0.36, -0.34}}), 1.2);
        break;
    case Symbol::CheckmarkCircleFill:
        b.fill(circle({}, 0.46));
        b.cutStroke(polyline({{-0.2, 0.01}, {-0.06, 0.16}, {0.2, -0.15}}), 1.2);
        break;
    case Symbol::Xmark:
        b.stroke(polyline({{-0.28, -0.28}, {0.28, 0.28}}), 1.15);
        b.stroke(polyline({{0.28, -0.28}, {-0.28, 0.28}}), 1.15);
        break;
    case Symbol::XmarkCircleFill:
        b.fill(circle({}, 0.46));
        b.cutStroke(polyline({{-0.15, -0.15}, {0.15, 0.15}}), 0.9);
        b.cutStroke(polyline({{0.15, -0.15}, {-0.15, 0.15}}), 0.9);
        break;
    case Symbol::Magnifyingglass:
        b.stroke(circle({-0.07, -0.07}, 0.27));
        // The handle starts just outside the centre line of the lens ring, which crosses the
        // diagonal at about 0.12. Its round cap overlaps the ring without reaching into the lens.
        b.stroke(polyline({{0.14, 0.14}, {0.38, 0.38}}), 1.4);
        break;
    case Symbol::Line3Horizontal:
        for (qreal y : {-0.25, 0.0, 0.25})
            b.stroke(polyline({{-0.36, y}, {0.36, y}}));
        break;
    case Symbol::ListBullet:
        for (qreal y : {-0.26, 0.0, 0.26}) {
            b.fill(circle({-0.34, y}, 0.06));
            b.stroke(polyline({{-0.14, y}, {0.4, y}}));
        }
        break;
    case Symbol::ArrowUpLeftAndArrowDownRight:
        b.stroke(polyline({{-0.3, -0.3}, {0.3, 0.3}}));
        // Each head has its corner on an end of the diagonal, so the three strokes merge into one
        // double arrow.
        b.stroke(polyline({{-0.3, -0.05}, {-0.3, -0.3}, {-0.05, -0.3}}));
        b.stroke(polyline({{0.3, 0.05}, {0.3, 0.3}, {0.05, 0.3}}));
        break;
    default:
        break;
    }
}

// Draws the left side and top edge, then adds the same piece turned by 180 degrees for the right
// side and bottom. With half sizes 0.38 and 0.2 the top edge stops at x = 0.34 and the right side
// begins at y = -0.05, which leaves the corner between them open for an arrow head.
QPainterPath repeatLoop(qreal halfWidth, qreal halfHeight)
{
    QPainterPath top;
    top.moveTo(-halfWidth, 0.05);
    top.lineTo(-halfWidth, -halfHeight + 0.12);
    top.quadTo(-halfWidth, -halfHeight, -halfWidth + 0.12, -halfHeight);
    top.lineTo(halfWidth - 0.04, -halfHeight);
    QPainterPath bottom = QTransform::fromScale(-1, -1).map(top);
    top.addPath(bottom);
    return top;
}

void buildArrows(Builder& b, Symbol symbol)
{
    switch (symbol) {
    case Symbol::Repeat:
    case Symbol::Repeat1: {
        const qreal hw = 0.38;
        // The loop is taller here to make room for the digit inside it.
        const qreal hh = symbol == Symbol::Repeat1 ? 0.24 : 0.2;
        b.stroke(repeatLoop(hw, hh));
        // The tip lies 0.02 beyond the end of the loop's top edge, so the head covers the line's
        // end.
        arrowHead(b, {hw - 0.02, -hh}, {1, 0}, 0.1);
        arrowHead(b, {-hw + 0.02, hh}, {-1, 0}, 0.1);
        if (symbol == Symbol::Repeat1) {
            b.stroke(polyline({{-0.05, -0.05}, {0.02, -0.1}, {0.02, 0.1}}), 0.8);
        }
        break;
    }
    case Symbol::Shuffle: {
        QPainterPath up;
        up.moveTo(-0.4, 0.22);
        // Both control points keep the height of their own end, so the curve leaves and arrives
        // level and meets its arrow head straight on. The other curve is its mirror image.
        up.cubicTo(-0.1, 0.22, 0.05, -0.22, 0.36, -0.22);
        QPainterPath down;
        down.moveTo(-0.4, -0.22);
        down.cubicTo(-0.1, -0.22, 0.05, 0.22, 0.36, 0.22);
        b.stroke(up);
        b.stroke(down);
        arrowHead(b, {0.38, -0.22}, {1, 0}, 0.1);
        arrowHead(b, {0.38, 0.22}, {1, 0}, 0.1);
        break;
    }
    case Symbol::ArrowClockwise: {
        const qreal r = 0.33;
        QPainterPath arc;
        arc.arcMoveTo(QRectF(-r, -r, 2 * r, 2 * r), 100);
        // Qt measures arc angles counterclockwise from three o'clock. The arc runs from 100 to 395
        // degrees, that is 35, and leaves a gap of 65 degrees at the upper right.
        arc.arcTo(QRectF(-r, -r, 2 * r, 2 * r), 100, 295);
        b.stroke(arc);
        const qreal a = 100.0 * std::numbers::pi / 180.0;
        // The sine is negated because y points down here. The head sits at the arc's start, about
        // (-0.06, -0.32), since a path drawn counterclockwise begins at its clockwise end.
        const QPointF start(r * std::cos(a), -r * std::sin(a));
        roundedTriangle(b, {start + QPointF(0.16, 0.0), start + QPointF(-0.02, -0.12), start + QPointF(-0.02, 0.12)});
        break;
    }
    case Symbol::ArrowUturnBackwardCircleFill: {
        b.fill(circle({}, 0.46));
        QPainterPath turn;
        turn.moveTo(0.2, 0.2);
        turn.lineTo(0.2, 0.0);
        turn.quadTo(0.2, -0.12, 0.06, -0.12);
        turn.lineTo(-0.2, -0.12);
        b.cutStroke(turn, 0.8);
        // The head is written out by hand because `arrowHead` adds a stroke, while this arrow has
        // to be cut from the disc.
        b.cutStroke(polyline({{-0.1, -0.23}, {-0.21, -0.12}, {-0.1, -0.01}}), 0.8);
        break;
    }
    default:
        break;
    }
}

// Walks 32 points, 11.25 degrees apart and four to a tooth: two on the outer radius, then two on
// the inner. Points 0 and 1 lie at 0.44, 2 and 3 at 0.33, and the edges from 1 to 2 and from 3 to
// 4 form the flanks.
QPainterPath gearOutline()
{
    constexpr int kTeeth = 8;
    QPainterPath gear;
    for (int i = 0; i < kTeeth * 4; ++i) {
        const qreal angle = (i / qreal(kTeeth * 4)) * 2.0 * std::numbers::pi;
        const qreal radius = (i % 4 == 0 || i % 4 == 1) ? 0.44 : 0.33;
        const QPointF p(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            gear.moveTo(p);
        else
            gear.lineTo(p);
    }
    gear.closeSubpath();
    return gear;
}

QPainterPath folderOutline()
{
    return polyline({{-0.44, -0.3}, {-0.14, -0.3}, {-0.06, -0.21}, {0.44, -0.21}, {0.44, 0.3}, {-0.44, 0.3}}, true);
}

void buildObjects(Builder& b, Symbol symbol)
{
    switch (symbol) {
    case Symbol::MusicNote: {
        QPainterPath head;
        head.addEllipse(QPointF(-0.13, 0.25), 0.15, 0.11);
        // Tilts the head around its own centre. The last translate acts on the points first and
        // brings the centre to the origin; the first one puts it back. With y down, -20 degrees
        // lifts the right side, where the stem stands.
        b.fill(QTransform().translate(-0.13, 0.25).rotate(-20).translate(0.13, -0.25).map(head));
        b.stroke(polyline({{0.0, 0.24}, {0.0, -0.4}}));
        QPainterPath flag;
        flag.moveTo(0.0, -0.4);
        flag.cubicTo(0.08, -0.22, 0.3, -0.22, 0.26, -0.02);
        b.stroke(flag);
        break;
    }
    case Symbol::QuoteBubble: {
        QPainterPath bubble = roundedRect(QRectF(-0.44, -0.36, 0.88, 0.58), 0.16);
        const QPainterPath tail = polyline({{-0.26, 0.16}, {-0.3, 0.4}, {-0.04, 0.2}}, true);
        // Bubble and tail are united first so that no stroke runs across the place where they
        // join. The union is done at the working scale for precision, then scaled back, because
        // `stroke` scales its input up again.
        bubble = QTransform::fromScale(1 / kWorkScale, 1 / kWorkScale).map(Builder::work(bubble).united(Builder::work(tail)));
        b.stroke(bubble);
        for (qreal x : {-0.12, 0.1}) {
            b.fill(circle({x, -0.1}, 0.065));
            b.stroke(polyline({{x + 0.05, -0.1}, {x + 0.02, 0.02}}), 0.6);
        }
        break;
    }
    case Symbol::TextQuote:
        b.fill(circle({-0.35, -0.24}, 0.07));
        b.stroke(polyline({{-0.3, -0.24}, {-0.34, -0.1}}), 0.7);
        for (qreal y : {-0.24, 0.02, 0.28})
            b.stroke(polyline({{y < 0 ? -0.14 : -0.38, y}, {0.4, y}}));
        break;
    case Symbol::Gearshape:
        b.stroke(gearOutline());
        b.stroke(circle({}, 0.12));
        break;
    case Symbol::Opticaldisc: {
        b.stroke(circle({}, 0.44));
        b.stroke(circle({}, 0.1));
        QPainterPath shine;
        shine.arcMoveTo(QRectF(-0.28, -0.28, 0.56, 0.56), 100);
        // A short highlight from 100 to 160 degrees, at the upper left, on radius 0.28 between the
        // hub at 0.1 and the rim at 0.44.
        shine.arcTo(QRectF(-0.28, -0.28, 0.56, 0.56), 100, 60);
        b.stroke(shine, 0.7);
        break;
    }
    case Symbol::Snowflake:
        // Three full-length bars turned by 0, 60 and 120 degrees make six arms, so the inner loop
        // has to put a barb on both ends of each bar.
        for (int k = 0; k < 3; ++k) {
            const QTransform turn = QTransform().rotate(60.0 * k);
            b.stroke(turn.map(polyline({{0.0, -0.44}, {0.0, 0.44}})));
            for (qreal end : {-1.0, 1.0}) {
                // The point of the barb lies at 0.27 and its ends at 0.38, so it opens outwards;
                // `end` mirrors it to the opposite arm.
                b.stroke(turn.map(polyline({{-0.11, end * 0.38}, {0.0, end * 0.27}, {0.11, end * 0.38}})), 0.8);
            }
        }
        break;
    case Symbol::FlameFill: {
        QPainterPath flame;
        flame.moveTo(0.02, -0.46);
        flame.cubicTo(0.16, -0.22, 0.36, -0.06, 0.34, 0.16);
        flame.cubicTo(0.32, 0.36, 0.16, 0.46, 0.0, 0.46);
        flame.cubicTo(-0.16, 0.46, -0.34, 0.36, -0.34, 0.14);
        flame.cubicTo(-0.34, -0.04, -0.2, -0.12, -0.16, -0.24);
        flame.cubicTo(-0.08, -0.16, -0.02, -0.2, 0.02, -0.46);
        flame.closeSubpath();
        b.fill(flame);
        break;
    }
    case Symbol::PipEnter:
        b.stroke(roundedRect(QRectF(-0.44, -0.34, 0.88, 0.68), 0.08));
        b.fill(roundedRect(QRectF(0.04, 0.02, 0.28, 0.2), 0.03));
        b.stroke(polyline({{-0.26, -0.18}, {-0.06, -0.02}}), 0.8);
        // The corner of this head is the end point of the line above, so the arrow points down and
        // right at the inset window.
        b.stroke(polyline({{-0.06, -0.14}, {-0.06, -0.02}, {-0.18, -0.02}}), 0.8);
        break;
    case Symbol::FolderBadgePlus:
    case Symbol::FolderFillBadgePlus: {
        if (symbol == Symbol::FolderFillBadgePlus)
            b.fill(folderOutline());
        else
            b.stroke(folderOutline());
        const QPointF badge(0.3, 0.26);
        // Clears a round space in the folder before the plus is drawn; in the other order the cut
        // would erase the plus. At the heaviest weight the arms reach 0.12 + 0.0625 = 0.1825,
        // inside the radius of 0.22, so the plus stays detached from the folder.
        b.cut(circle(badge, 0.22));
        b.stroke(polyline({badge + QPointF(-0.12, 0), badge + QPointF(0.12, 0)}));
        b.stroke(polyline({badge + QPointF(0, -0.12), badge + QPointF(0, 0.12)}));
        break;
    }
    case Symbol::WaveformAndMic: {
        // Pairs of x position and half height: {-0.31, 0.24} becomes a bar from y = -0.24 to 0.24.
        const std::array<std::pair<qreal, qreal>, 4> bars = {{{-0.42, 0.1}, {-0.31, 0.24}, {-0.2, 0.16}, {-0.09, 0.07}}};
        for (const auto& [x, h] : bars)
            b.stroke(polyline({{x, -h}, {x, h}}), 0.8);
        b.stroke(roundedRect(QRectF(0.08, -0.4, 0.2, 0.44), 0.1));
        QPainterPath stand;
        stand.moveTo(0.0, -0.06);
        stand.cubicTo(0.0, 0.2, 0.36, 0.2, 0.36, -0.06);
        b.stroke(stand);
        // The post begins where the curve above is lowest: its midpoint is at x = 0.18, y = 0.135.
        b.stroke(polyline({{0.18, 0.13}, {0.18, 0.4}}));
        break;
    }
    default:
        break;
    }
}

// Runs all four groups without knowing which one owns the symbol, as each ignores symbols it has
// no case for. A symbol listed in two groups would be drawn by both, and one listed in none gives
// an empty path.
QPainterPath buildUnit(Symbol symbol, QFont::Weight weight)
{
    Builder b(weight);
    buildTransport(b, symbol);
    buildMarks(b, symbol);
    buildArrows(b, symbol);
    buildObjects(b, symbol);
    // Path operations give non-overlapping outlines whose holes need the
    // odd-even rule they come with.
    return b.result();
}

} // namespace

std::optional<Symbol> symbolNamed(const QString& name)
{
    // The comparison is exact, including case, and an unknown name gives nullopt.
    for (const NamedSymbol& entry : kNames) {
        if (name == QLatin1String(entry.name))
            return entry.symbol;
    }
    return std::nullopt;
}

QString symbolName(Symbol symbol)
{
    for (const NamedSymbol& entry : kNames) {
        if (entry.symbol == symbol)
            return QString::fromLatin1(entry.name);
    }
    // A symbol absent from the table gives a null string.
    return {};
}

QStringList allSymbolNames()
{
    QStringList names;
    for (const NamedSymbol& entry : kNames)
        names.append(QString::fromLatin1(entry.name));
    return names;
}

QPainterPath symbolPath(Symbol symbol, qreal size, QFont::Weight weight)
{
    // Holds outlines at the working scale, so one entry serves every size. Nothing is evicted; the
    // cache is limited by the symbols and weights in use. It is shared without a lock, so calls
    // must not overlap between threads.
    static QHash<quint32, QPainterPath> cache;
    // The symbol fills the upper 16 bits and the weight the lower: symbol value 3 at weight 400
    // gives 3 * 65536 + 400 = 197008. Both must stay below 65536 to keep keys distinct.
    const quint32 key = (quint32(symbol) << 16) | quint32(weight);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, buildUnit(symbol, weight));
    // `map` returns a new path and leaves the cached one as it was. At size 20 the factor is 0.2,
    // so a point at 45 working units lands at 9.
    return QTransform::fromScale(size / kWorkScale, size / kWorkScale).map(*it);
}

void drawSymbol(QPainter& painter, Symbol symbol, QPointF centre, qreal size, QFont::Weight weight,
                const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Outlines are built around the origin, so moving the origin is enough to centre the symbol.
    // The surrounding save and restore keep this shift and the render hint from the caller's
    // painter.
    painter.translate(centre);
    painter.fillPath(symbolPath(symbol, size, weight), color);
    painter.restore();
}

bool drawSymbol(QPainter& painter, const QString& name, QPointF centre, qreal size, QFont::Weight weight,
                const QColor& color)
{
    const std::optional<Symbol> symbol = symbolNamed(name);
    // An unknown name paints nothing, and the false result lets the caller fall back to something
    // else.
    if (!symbol)
        return false;
    drawSymbol(painter, *symbol, centre, size, weight, color);
    return true;
}

} // namespace halvane
