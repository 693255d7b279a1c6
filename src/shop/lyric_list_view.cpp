/*
 * Lays lyric lines out in one tall content widget and paints only the part the viewport shows. New
 * lines or a new width go through relayout(), which measures each text in both fonts; reposition()
 * then turns those heights into m_rects and the content's size. A new current line needs
 * reposition() alone. Painting, hit testing and scrolling all read m_rects, which therefore has to
 * stay parallel to m_lines and sorted from top to bottom.
 */
#include "shop/lyric_list_view.h"

#include "shop/shop_palette.h"
#include "ui_kit/scroll_to_center.h"
#include "ui_kit/text_helpers.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace halvane {

// Lines wrap; a line of the caption rarely needs more than two.
namespace {
// Measuring and painting share this limit, so a line's rectangle has as many rows as get drawn in
// it.
constexpr int kMaxWrappedLines = 4;
}

const LyricListView::Style LyricListView::kStripStyle{"STHeitiSC-Medium", 14.5, "STHeitiSC-Light", 12.5, 7, 16, 16,
                                                      0, 0, 0.72, 0.38, 0.22, 0.78, 0.28};
const LyricListView::Style LyricListView::kPageStyle{"STHeitiSC-Medium", 23, "STHeitiSC-Light", 17.5, 18, 60, 80,
                                                     12, 3, 0.68, 0.36, 0.14, 0.84, 0.3};

// The painted column inside the scroll area. It paints what the viewport
// shows into one picture, fades it at both ends and draws it, so the fade
// stays put while the lines scroll.
class LyricListView::Content final : public QWidget {
public:
    explicit Content(LyricListView& owner) : QWidget(&owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QRect visible(0, m_owner.verticalScrollBar()->value(), width(), m_owner.viewport()->height());
        const qreal dpr = devicePixelRatioF();
        QImage picture(visible.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        {
            // The scope ends this painter before the picture is drawn below.
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // Maps content to picture coordinates: scrolled to 300, a line at 320 is painted at
            // 20.
            p.translate(0, -visible.top());
            for (qsizetype i = 0; i < m_owner.m_lines.size(); ++i) {
                const QRectF rect = m_owner.m_rects.value(i);
                if (!rect.intersects(visible))
                    continue;
                p.setFont(m_owner.fontFor(int(i)));
                p.setPen(m_owner.lineColor(int(i)));
                drawWrappedText(p, rect, m_owner.m_lines.at(i).text, kMaxWrappedLines, Qt::AlignLeft);
            }
            // The fade belongs to the viewport, so the scroll offset is undone first.
            p.resetTransform();
            // Keeps the painted text and multiplies it by the gradient's alpha; black here stands
            // only for full opacity.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            const Style& s = m_owner.m_style;
            QLinearGradient fade(0, 0, 0, visible.height());
            fade.setColorAt(0, Qt::transparent);
            fade.setColorAt(s.fadeTop, Qt::black);
            fade.setColorAt(s.fadeBottom, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            p.fillRect(QRectF(0, 0, visible.width(), visible.height()), fade);
        }
        QPainter painter(this);
        painter.drawImage(visible.topLeft(), picture);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (const std::optional<int> line = m_owner.lineAt(event->position().y()))
            Q_EMIT m_owner.lineClicked(*line);
    }

private:
    LyricListView& m_owner;
};

LyricListView::LyricListView(const Style& style, QWidget* parent)
    : QScrollArea(parent)
    , m_style(style)
    , m_content(new Content(*this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background: transparent;"));
    setWidget(m_content);
    // The fade is drawn relative to the viewport: repaint it whole on every scroll.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_content, qOverload<>(&QWidget::update));
}

QFont LyricListView::fontFor(int index) const
{
    return index == m_current ? namedFont(QLatin1String(m_style.activeFont), m_style.activeSize)
                              : namedFont(QLatin1String(m_style.otherFont), m_style.otherSize);
}

QColor LyricListView::lineColor(int index) const
{
    if (index == m_current)
        return m_seasonal ? ShopPalette::white() : ShopPalette::ink();
    // In the strip style an adjacent line gets 0.72, which the seasonal theme turns into white at
    // 0.68 x 0.72, about 0.49.
    const double distanceOpacity = std::abs(index - m_current) == 1 ? m_style.nearOpacity : m_style.farOpacity;
    return m_seasonal ? ShopPalette::white(0.68 * distanceOpacity) : ShopPalette::secondary(distanceOpacity);
}

void LyricListView::setLines(const QList<LyricLine>& lines)
{
    if (lines == m_lines)
        return;
    m_lines = lines;
    // A shorter list pulls the index back: 12 with five new lines becomes 4, and an empty list
    // gives 0.
    m_current = qBound(0, m_current, int(qMax<qsizetype>(0, lines.size() - 1)));
    relayout();
}

void LyricListView::setCurrent(int index)
{
    if (index == m_current)
        return;
    // Stored without a range check: past the end, no line is drawn as current and
    // scrollToCurrent() does nothing.
    m_current = index;
    // Fonts differ between the current line and the others.
    reposition();
    scrollToCurrent(m_scrolledOnce);
}

void LyricListView::setSeasonal(bool seasonal)
{
    if (seasonal == m_seasonal)
        return;
    m_seasonal = seasonal;
    m_content->update();
}

QRect LyricListView::lineRect(int index) const
{
    return m_rects.value(index).toAlignedRect();
}

std::optional<int> LyricListView::lineAt(qreal y) const
{
    // Each line's band reaches half way into the spacing on either side, so
    // a tap just off a line's text (or between two lines while they scroll)
    // still names a line.
    const qreal half = m_style.spacing / 2;
    // The first band starting below y is found, and the line before it is the candidate. With
    // spacing 7 and rows at 16 to 36 and 43 to 63, y = 39 names the first line and 39.5 the
    // second.
    const auto below = std::upper_bound(m_rects.cbegin(), m_rects.cend(), y,
                                        [half](qreal at, const QRectF& r) { return at < r.top() - half; });
    if (below == m_rects.cbegin())
        return std::nullopt;
    const auto line = std::prev(below);
    if (y >= line->bottom() + half)
        return std::nullopt;
    return int(line - m_rects.cbegin());
}

void LyricListView::relayout()
{
    m_layoutWidth = qMax(1, viewport()->width());
    // reposition() repeats this width; the two must agree or the wrapped rows would not match the
    // rectangles.
    const qreal textWidth = qMax<qreal>(1, m_layoutWidth - m_style.trailingPadding - m_style.activeOffsetX);
    const QFont active = namedFont(QLatin1String(m_style.activeFont), m_style.activeSize);
    const QFont other = namedFont(QLatin1String(m_style.otherFont), m_style.otherSize);
    const auto height = [textWidth](const QString& text, const QFont& font) {
        const int lines = int(wrappedLines(text, font, textWidth, kMaxWrappedLines).size());
        // An empty line still takes one row.
        return qMax(1, lines) * QFontMetricsF(font).height();
    };
    m_heights.clear();
    // Both heights are kept so that a new current line needs no text measured again.
    for (const LyricLine& line : m_lines)
        m_heights.append({height(line.text, active), height(line.text, other)});
    reposition();
}

void LyricListView::reposition()
{
    const qreal textWidth = qMax<qreal>(1, m_layoutWidth - m_style.trailingPadding - m_style.activeOffsetX);
    m_rects.clear();
    qreal y = m_style.topSpace;
    for (qsizetype i = 0; i < m_heights.size(); ++i) {
        const bool current = i == m_current;
        const qreal h = current ? m_heights.at(i).first : m_heights.at(i).second;
        // The current line shifts right by activeOffsetX, which the text width has already given
        // up, so it still ends before the trailing padding.
        m_rects.append(QRectF(current ? m_style.activeOffsetX : 0, y, textWidth, h));
        y += h + m_style.spacing;
    }
    // No spacing follows the last line: in the strip style two rows of 20 give 16 + 20 + 7 + 20 +
    // 16 = 79.
    if (!m_heights.isEmpty())
        y -= m_style.spacing;
    m_content->resize(m_layoutWidth, int(std::ceil(y + m_style.bottomSpace)));
    m_content->update();
}

void LyricListView::scrollToCurrent(bool animated)
{
    if (m_current < 0 || m_current >= m_rects.size())
        return;
    scrollToCenter(*this, lineRect(m_current), animated, Qt::Vertical, m_style.scrollSeconds);
}

void LyricListView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Placed before scrolling, which needs the rectangles for the present width; the flag then
    // lets later changes animate.
    relayout();
    scrollToCurrent(false);
    m_scrolledOnce = true;
}

void LyricListView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A change of height alone keeps the measured rows.
    if (viewport()->width() != m_layoutWidth) {
        relayout();
        scrollToCurrent(false);
    }
}

} // namespace halvane
