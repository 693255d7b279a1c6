#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace halvane {

class TranslucentWindowShaper;

// A popover: a frameless Qt::Popup window with a drawn arrow pointing at the
// control that opened it. A click outside closes it; however it closes, the
// bound flag is reset to false and `closed` is emitted.
//
// Use: `m_popover = new Popover(this); m_popover->setContent(list);
// m_popover->setBinding([this](bool open) { m_isShowingList = open;
// update(); });` and `m_popover->showFor(button)` (which sets the flag to
// true). The content widget is reparented into the popover and sized by its
// sizeHint; `setFillColor` sets the card colour (white by default). Without
// a compositor the window is shaped to its card and arrow.
class Popover final : public QWidget {
    Q_OBJECT
public:
    enum class ArrowEdge { Top, Bottom };

    static constexpr int kArrowWidth = 18;
    static constexpr int kArrowHeight = 9;
    static constexpr int kCornerRadius = 12;
    static constexpr int kShadowMargin = 14;
    static constexpr int kScreenPadding = 8;

    explicit Popover(QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    void setBinding(std::function<void(bool)> binding) { m_binding = std::move(binding); }
    void setFillColor(const QColor& color);
    void setContentMargin(int margin);

    // Opens below `anchor` (above when the screen has no room below).
    void showFor(QWidget* anchor);
    ArrowEdge arrowEdge() const { return m_edge; }

    struct Placement {
        QRect geometry;      // the whole window, shadow margins included
        ArrowEdge edge;
        int arrowX;          // arrow tip, in window coordinates
    };
    // Where a popover of `cardSize` goes for an anchor at `anchorRect`
    // (global) on a screen whose available area is `screen`.
    static Placement place(const QRect& anchorRect, QSize cardSize, const QRect& screen);

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect cardRect() const;
    QSize cardSize() const;

    TranslucentWindowShaper* m_shaper = nullptr;
    QPointer<QWidget> m_content;
    std::function<void(bool)> m_binding;
    QColor m_fill = QColor(255, 255, 255, 250);
    int m_margin = 8;
    ArrowEdge m_edge = ArrowEdge::Top;
    int m_arrowX = 0;
};

} // namespace halvane
