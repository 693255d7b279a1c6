/*
 * Builds fonts, and measures, wraps and paints text with them. The painting functions use the font
 * already set on the painter, so a caller sets it first, and they measure with that same font so
 * the fit matches what is drawn. Wrapping yields a list of lines that are then placed one below
 * the other, while text with equal-width digits is placed character by character. Both ways share
 * one rule for horizontal alignment.
 */
#include "ui_kit/text_helpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace halvane {

namespace {

// The layout's logical pixels are 1/96 inch: Qt turns points into pixels at
// 96 dpi on widgets and on the 96-dpi images views paint into.
constexpr qreal kPointsPerPixel = 72.0 / 96.0;

QFont baseFont(qreal size, int weight)
{
    QFont font(QString::fromLatin1(kCjkFamily));
    // QFont accepts only point sizes above zero, so the size is raised to at least 1 first; 16
    // pixels become 12 points.
    font.setPointSizeF(std::max<qreal>(1.0, size) * kPointsPerPixel);
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The offset goes negative when the text is wider than the room: 120 used of 100, centred, starts
// at -10 and sticks out equally on both sides.
qreal horizontalOffset(qreal available, qreal used, Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return available - used;
    if (alignment & Qt::AlignHCenter)
        return (available - used) / 2.0;
    return 0.0;
}

} // namespace

QFont uiFont(qreal size, QFont::Weight weight)
{
    return baseFont(size, weight);
}

QFont namedFont(const QString& name, qreal size)
{
    if (name == QLatin1String("STHeitiSC-Medium"))
        return baseFont(size, QFont::Medium);
    if (name == QLatin1String("STHeitiSC-Light"))
        return baseFont(size, QFont::Light);
    return baseFont(size, QFont::Normal);
}

QString elideTail(const QString& text, const QFont& font, qreal width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

QString elideMiddle(const QString& text, const QFont& font, qreal width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideMiddle, width);
}

QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || maxLines <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides where the line breaks, so it must be set before textLength is read and
        // before the next line is created.
        line.setLineWidth(width);
        // With maxLines 3, two lines are stored as wrapped and the third comes here; with 1, the
        // whole text does. simplified turns line breaks into spaces, so the rest can stand on one
        // line.
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, elided.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(elideTail(rest, font, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void drawElidedText(QPainter& painter, const QRectF& rect, const QString& text, Qt::TextElideMode mode,
                    Qt::Alignment alignment)
{
    // Elided to the width; never cut at the top or bottom, where a line box
    // lower than the font would take the descenders.
    const QString line = QFontMetricsF(painter.font()).elidedText(text, mode, rect.width());
    painter.drawText(rect, int(alignment | Qt::TextSingleLine | Qt::TextDontClip), line);
}

qreal drawWrappedText(QPainter& painter, const QRectF& rect, const QString& text, int maxLines,
                      Qt::Alignment alignment)
{
    const QFontMetricsF metrics(painter.font());
    const QStringList lines = wrappedLines(text, painter.font(), rect.width(), maxLines);
    qreal y = rect.top();
    for (const QString& line : lines) {
        const qreal x = rect.left() + horizontalOffset(rect.width(), metrics.horizontalAdvance(line), alignment);
        // drawText at a point takes the baseline, not the top of the line, hence the added ascent.
        painter.drawText(QPointF(x, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
    return y - rect.top();
}

namespace {

qreal digitCell(const QFontMetricsF& metrics)
{
    qreal widest = 0.0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

} // namespace

qreal monospacedDigitsWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const qreal cell = digitCell(metrics);
    qreal width = 0.0;
    // With digit cells of 8 and a colon of 3, "1:11" measures 27, and so does "8:88".
    // drawMonospacedDigits advances by the same rule, so the two must change together.
    for (const QChar c : text)
        width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

void drawMonospacedDigits(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment)
{
    const QFontMetricsF metrics(painter.font());
    const qreal cell = digitCell(metrics);
    const qreal total = monospacedDigitsWidth(painter.font(), text);
    qreal x = rect.left() + horizontalOffset(rect.width(), total, alignment);
    qreal baseline = rect.top() + metrics.ascent();
    // Centres the span from ascent to descent: with 12 and 4 the baseline lies 4 below the middle,
    // and the text reaches 8 to either side of it.
    if (alignment & Qt::AlignVCenter)
        baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2.0;
    else if (alignment & Qt::AlignBottom)
        baseline = rect.bottom() - metrics.descent();
    for (const QChar c : text) {
        const qreal advance = metrics.horizontalAdvance(c);
        const qreal width = c.isDigit() ? cell : advance;
        // A digit 6 wide in a cell of 8 moves right by 1; for other characters the width equals
        // the advance, so the shift is zero.
        painter.drawText(QPointF(x + (width - advance) / 2.0, baseline), QString(c));
        x += width;
    }
}

QString plainToolTip(const QString& text)
{
    // Wrapping an empty text would make it non-empty markup, and Qt takes only an empty string to
    // mean no tooltip.
    if (text.isEmpty())
        return text;
    // The paragraph tag makes Qt read the text as rich text every time, so the escaped characters
    // turn back into the original ones; "pre" keeps spaces and line breaks.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace halvane
