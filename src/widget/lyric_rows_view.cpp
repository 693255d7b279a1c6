/*
 * Stacks lyric lines as wrapped rows and paints them, easing the highlight from one row to the
 * next. Layout is put off while the view is hidden: m_layoutWidth holds the width the rects were
 * built for, and -1 marks them stale. Showing, resizing or asking for a row's rect compares it
 * with width() and lays out again on a difference. A single value, m_emphasis, serves both rows of
 * a highlight change.
 */
#include "widget/lyric_rows_view.h"

#include "ui_kit/text_helpers.h"

#include <QPainter>
#include <QPaintEvent>

namespace halvane {

namespace {

QFont rowFont(const CardBackModel::RowStyle& style)
{
    return uiFont(style.pointSize, style.semibold ? QFont::DemiBold : QFont::Normal);
}

} // namespace

LyricRowsView::LyricRowsView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_emphasis.setOnChange([this] {
        // Only the two rows whose highlight moves change.
        for (const auto index : {m_previous, m_current}) {
            // The rects can still describe the previous rows, since setRows() sets the emphasis
            // before it lays out, so the index may lie past their end.
            if (index && *index < m_rects.size())
                update(m_rects.at(*index).toAlignedRect().adjusted(-2, -2, 2, 2));
        }
    });
}

void LyricRowsView::setRows(const QStringList& lines, CardBackModel::RowKind kind, std::optional<int> current)
{
    m_lines = lines;
    m_kind = kind;
    m_current = current;
    m_previous.reset();
    m_emphasis.setImmediately(1.0);
    relayout();
    update();
}

bool LyricRowsView::setCurrent(std::optional<int> current)
{
    if (current == m_current)
        return false;
    m_previous = m_current;
    m_current = current;
    // Row style depends on which row is current, so moving the highlight can change fonts,
    // wrapping and the position of later rows.
    relayout();
    // Nobody sees a hidden change: the rows stand as they end, ready to be
    // photographed for a turn.
    if (m_kind == CardBackModel::RowKind::synced && isVisible()) {
        m_emphasis.setImmediately(0.0);
        m_emphasis.animateTo(1.0, EaseCurve::easeInOut(CardBackModel::kSyncedRowAnimationMs / 1000.0));
    } else {
        m_emphasis.setImmediately(1.0);
    }
    update();
    return true;
}

double LyricRowsView::emphasis(int index) const
{
    // Halfway values add up to 1: at 0.3 the incoming row has 0.3 and the outgoing one 0.7. An
    // empty optional equals no index, so without a current line the rows stay plain.
    if (m_current == index)
        return m_emphasis.value();
    if (m_previous == index)
        return 1.0 - m_emphasis.value();
    return 0.0;
}

QRect LyricRowsView::rowRect(int index) const
{
    // Layout on demand for a hidden view. Despite the const signature, this can rebuild the rects
    // and change the widget's height.
    if (m_layoutWidth != width())
        const_cast<LyricRowsView*>(this)->layOut();
    if (index < 0 || index >= m_rects.size())
        return {};
    return m_rects.at(index).toAlignedRect();
}

void LyricRowsView::relayout()
{
    // Laying out text loads fonts and shapes every line: rows that are not
    // shown (the card's back at start-up) wait until they are.
    if (!isVisible()) {
        m_layoutWidth = -1;
        return;
    }
    layOut();
}

void LyricRowsView::layOut()
{
    // Recorded before the resize below, which can re-enter through resizeEvent(); the matching
    // width stops a second layout there.
    m_layoutWidth = width();
    m_rects.clear();
    double y = kVerticalPadding;
    for (int i = 0; i < m_lines.size(); ++i) {
        const auto style = CardBackModel::rowStyle(m_kind, m_current == i);
        const QFont font = rowFont(style);
        // At least one line, so a text that wraps to nothing still takes up a row.
        const int lines = std::max<int>(1, int(wrappedLines(m_lines.at(i), font, width(), CardBackModel::kRowMaxLines).size()));
        const double height = lines * QFontMetricsF(font).lineSpacing();
        m_rects.append(QRectF(0, y, width(), height));
        y += height + kRowSpacing;
    }
    // The last row's trailing spacing is taken off again: two rows 20 high leave y at 56, and the
    // total is 56 - 6 + 4 = 54.
    const int total = int(std::ceil(m_rects.isEmpty() ? 2 * kVerticalPadding : y - kRowSpacing + kVerticalPadding));
    if (total != height())
        resize(width(), total);
}

QSize LyricRowsView::sizeHint() const
{
    return {width(), height()};
}

void LyricRowsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (width() != m_layoutWidth)
        layOut();
}

void LyricRowsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() != m_layoutWidth)
        relayout();
}

void LyricRowsView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto plain = CardBackModel::rowStyle(m_kind, false);
    const auto highlighted = CardBackModel::rowStyle(m_kind, true);
    for (int i = 0; i < m_rects.size(); ++i) {
        const QRectF& rect = m_rects.at(i);
        if (!event->rect().intersects(rect.toAlignedRect()))
            continue;
        const double e = emphasis(i);
        // Weight cannot be blended, so it switches at the midpoint, while size and opacity change
        // linearly. The rects are already those of the final style.
        CardBackModel::RowStyle style = e >= 0.5 ? highlighted : plain;
        style.pointSize = plain.pointSize + (highlighted.pointSize - plain.pointSize) * e;
        style.whiteOpacity = plain.whiteOpacity + (highlighted.whiteOpacity - plain.whiteOpacity) * e;
        painter.setFont(rowFont(style));
        painter.setPen(QColor::fromRgbF(1, 1, 1, float(style.whiteOpacity)));
        drawWrappedText(painter, rect, m_lines.at(i), CardBackModel::kRowMaxLines);
    }
}

} // namespace halvane
