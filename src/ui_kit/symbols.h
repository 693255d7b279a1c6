#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace halvane {

// The project's own drawn symbols (play, pause, chevrons, repeat, gear ...),
// each a filled QPainterPath in one colour at a point size and weight.
//
// Use: `drawSymbol(painter, Symbol::PlayFill, centre, 11.5, QFont::Bold,
// Qt::white)`, or by the name a view uses: `drawSymbol(painter,
// symbolNamed("forward.end.fill").value_or(Symbol::ForwardEndFill), ...)`.
// `size` is the font size of the layout (logical pixels); the symbol is
// about that high and centred on `centre`. Heavier weights draw thicker
// strokes. Paths are built once per (symbol, weight) and scaled.
enum class Symbol {
    PlayFill, PauseFill, BackwardFill, ForwardFill, BackwardEndFill, ForwardEndFill, PlayCircleFill,
    ChevronLeft, ChevronRight, Ellipsis, Checkmark, CheckmarkCircleFill, Xmark, XmarkCircleFill, Magnifyingglass,
    MusicNote, QuoteBubble, TextQuote, Repeat, Repeat1, Shuffle, ListBullet, Line3Horizontal,
    Gearshape, ArrowClockwise, ArrowUturnBackwardCircleFill, ArrowUpLeftAndArrowDownRight,
    Opticaldisc, Snowflake, FlameFill, PipEnter, FolderBadgePlus, FolderFillBadgePlus, WaveformAndMic,
};

// "play.fill" → Symbol::PlayFill; nothing for an unknown name.
std::optional<Symbol> symbolNamed(const QString& name);
QString symbolName(Symbol symbol);
QStringList allSymbolNames();

// The symbol's outline, centred on (0, 0), for a font size of `size`.
QPainterPath symbolPath(Symbol symbol, qreal size, QFont::Weight weight = QFont::Normal);

void drawSymbol(QPainter& painter, Symbol symbol, QPointF centre, qreal size, QFont::Weight weight,
                const QColor& color);
// By name; an unknown name draws nothing and returns false.
bool drawSymbol(QPainter& painter, const QString& name, QPointF centre, qreal size, QFont::Weight weight,
                const QColor& color);

} // namespace halvane
