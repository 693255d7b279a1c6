#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace halvane {

// Fonts and plain-text drawing for every view.
//
// Outside text (titles, artists, lyrics, playlist and file names) is always
// drawn here as plain text: "<b>x</b>" shows its angle brackets and "R&B" its
// ampersand. Never hand such text to a rich-text label, a tooltip without
// `plainToolTip`, or an action text without `menuText` (ui_kit/menu_text.h).
//
// Sizes are in logical pixels (the points of the layout), not typographic
// points: `uiFont(13, QFont::DemiBold)` is 13 px high text on any screen.

// The CJK family installed by scripts/setup; stands in for the system font.
inline constexpr const char* kCjkFamily = "Noto Sans CJK SC";

// The system font at `size` and `weight`.
QFont uiFont(qreal size, QFont::Weight weight = QFont::Normal);

// A named custom font at `size`: "STHeitiSC-Medium" and "STHeitiSC-Light"
// map to the CJK family at Medium and Light; any other name gives the
// system font at normal weight.
QFont namedFont(const QString& name, qreal size);

// One line that fits `width`, with "…" at the end or in the middle.
QString elideTail(const QString& text, const QFont& font, qreal width);
QString elideMiddle(const QString& text, const QFont& font, qreal width);

// At most `maxLines` lines of `text` wrapped to `width`; the last line is
// elided at the tail when the text does not fit.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines);

// Draws one elided line in `rect` with `alignment` (plain text).
void drawElidedText(QPainter& painter, const QRectF& rect, const QString& text, Qt::TextElideMode mode,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// Draws up to `maxLines` wrapped lines in `rect` from its top, each line
// aligned horizontally by `alignment`; returns the height used.
qreal drawWrappedText(QPainter& painter, const QRectF& rect, const QString& text, int maxLines,
                      Qt::Alignment alignment = Qt::AlignLeft);

// Text whose digits take equal widths ("1:11" as wide as "8:88"): each digit
// centred in a cell as wide as the widest digit.
qreal monospacedDigitsWidth(const QFont& font, const QString& text);
void drawMonospacedDigits(QPainter& painter, const QRectF& rect, const QString& text,
                          Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// A tooltip text that QToolTip shows verbatim, never as rich text.
QString plainToolTip(const QString& text);

} // namespace halvane
