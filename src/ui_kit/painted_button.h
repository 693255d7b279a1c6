#pragma once

#include <QWidget>

#include <functional>

namespace halvane {

// A small custom-painted button: hover and press states, a hit shape, a
// plain-text tooltip and a click.
//
// Use: `auto* b = new PaintedButton(parent); b->setFixedSize(24, 24);
// b->setHitShape(PaintedButton::HitShape::Circle); b->setPainter([](QPainter&
// p, const QRectF& r, PaintedButton::State s) { ... });
// b->setToolTipText("..."); connect(b, &PaintedButton::clicked, ...)`.
// Only points inside the hit shape hover, press or show the tooltip; a
// click is a press and a release both inside the shape. `pressedChanged`
// lets a container stay visible while one of its buttons is held. The
// tooltip is shown verbatim (never as rich text), so outside text is safe.
class PaintedButton : public QWidget {
    Q_OBJECT
public:
    enum class HitShape { Rect, Circle, Capsule };
    struct State {
        bool hovered = false;
        bool pressed = false;
        bool enabled = true;
    };
    using Painter = std::function<void(QPainter&, const QRectF&, State)>;

    explicit PaintedButton(QWidget* parent = nullptr);

    void setHitShape(HitShape shape) { m_shape = shape; }
    HitShape hitShape() const { return m_shape; }
    void setPainter(Painter painter);
    void setToolTipText(const QString& text) { m_toolTip = text; }
    QString toolTipText() const { return m_toolTip; }

    bool hitTest(QPointF point) const;
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    State state() const { return {m_hovered, m_pressed, isEnabled()}; }

Q_SIGNALS:
    void clicked();
    void pressedChanged(bool pressed);
    void hoveredChanged(bool hovered);

protected:
    // Ends a press without a click (for a press that lost its release).
    void clearPress() { setPressed(false); }

    // Paints the button; the default calls the painter given.
    virtual void paintButton(QPainter& painter, const QRectF& bounds, State state);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(bool hovered);
    void setPressed(bool pressed);

    HitShape m_shape = HitShape::Rect;
    Painter m_painter;
    QString m_toolTip;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace halvane
