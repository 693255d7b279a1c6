#pragma once

#include "ui_kit/animated_value.h"
#include "ui_kit/painted_button.h"
#include "widget/hold_press_logic.h"

namespace halvane {

// The previous/next button of the widget's transport controls: a tap flips
// one record, holding for 0.22 s flips rapidly until released.
//
// Use: `new HoldableFlipButton("forward.end.fill", +1, actions, 11.5, 24,
// Scheduler::system(), parent)`; the widget is hitSize × hitSize and takes
// presses across the whole circle. It draws the symbol semibold in white
// 0.92 over a circle of white 0.28 while pressed (0.001 at rest, practically
// invisible) and shrinks to 0.9 while pressed (0.12 s ease-out). The press
// ends with the release wherever the pointer is; hiding or destroying the
// button, disabling it or losing the mouse mid-press ends it without a step
// (and ends a rapid run already begun). A container that hides its
// controls on leave keeps them while `pressedChanged(true)` holds.
class HoldableFlipButton final : public PaintedButton {
    Q_OBJECT
public:
    static constexpr double kPressedScale = 0.9;
    static constexpr double kPressAnimationSeconds = 0.12;

    HoldableFlipButton(const QString& systemName, int direction, HoldFlipActions actions, qreal iconSize,
                       qreal hitSize, Scheduler& scheduler, QWidget* parent = nullptr);
    ~HoldableFlipButton() override;

    // "轻点下一首 / 长按快速翻唱片" for a positive direction, else the "上一首" text.
    static QString toolTipFor(int direction);

    const HoldPressLogic& logic() const { return m_logic; }
    bool isPressing() const { return m_logic.isPressing(); }
    QSize sizeHint() const override;

protected:
    void paintButton(QPainter& painter, const QRectF& bounds, State state) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void cancelPress();

    QString m_systemName;
    qreal m_iconSize;
    qreal m_hitSize;
    HoldPressLogic m_logic;
    AnimatedValue m_press{0.0};
};

} // namespace halvane
