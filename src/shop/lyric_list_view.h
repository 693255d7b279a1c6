#pragma once

#include "model/lyric_line.h"

#include <QList>
#include <QScrollArea>

#include <optional>

namespace halvane {

// A scrolling column of synced lyric lines with the current one
// highlighted and kept in the vertical middle, faded out at the top and the
// bottom. The shop's caption strip and the now-playing page's lyrics are two
// styles of it. Lines are plain text, laid out again only when the lines or
// the width change; a new current line moves them, repaints and scrolls (without
// animation the first time the list is shown). The user may scroll freely;
// the next change of the current line brings it back. A click on a line
// (or in the spacing next to it) emits `lineClicked` with its index.
class LyricListView final : public QScrollArea {
    Q_OBJECT
public:
    struct Style {
        const char* activeFont;        // "STHeitiSC-Medium"
        qreal activeSize;
        const char* otherFont;         // "STHeitiSC-Light"
        qreal otherSize;
        qreal spacing;                 // between lines
        qreal topSpace;
        qreal bottomSpace;
        qreal trailingPadding;
        qreal activeOffsetX;
        double nearOpacity;            // the lines next to the current one
        double farOpacity;             // every other line
        double fadeTop;                // the gradient stops where the fade ends / starts
        double fadeBottom;
        double scrollSeconds;
    };
    // The caption under the stage and the now-playing page's column.
    static const Style kStripStyle;
    static const Style kPageStyle;

    explicit LyricListView(const Style& style, QWidget* parent = nullptr);

    // New lines (same lines: nothing changes, the scroll position stays).
    void setLines(const QList<LyricLine>& lines);
    // The current line; scrolls to it when it changed.
    void setCurrent(int index);
    void setSeasonal(bool seasonal);

    const QList<LyricLine>& lines() const { return m_lines; }
    int current() const { return m_current; }
    // Line `index` in the content's coordinates (empty when out of range).
    QRect lineRect(int index) const;
    // The line a tap at height `y` of the content names: its text's band
    // and half the spacing above and below it; none above the first line's
    // band or below the last one's.
    std::optional<int> lineAt(qreal y) const;
    // The line's colour: ink (or white) for the current line, else the
    // secondary colour dimmed by its distance from the current line.
    QColor lineColor(int index) const;

Q_SIGNALS:
    void lineClicked(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Content;

    // Measures every line in both fonts (new lines or a new width), then places them.
    void relayout();
    // Places the measured lines around the current one.
    void reposition();
    void scrollToCurrent(bool animated);
    QFont fontFor(int index) const;

    Style m_style;
    Content* m_content;
    QList<LyricLine> m_lines;
    QList<std::pair<qreal, qreal>> m_heights;   // as the current line, as another line
    QList<QRectF> m_rects;
    int m_current = 0;
    bool m_seasonal = false;
    bool m_scrolledOnce = false;
    int m_layoutWidth = -1;
};

} // namespace halvane
