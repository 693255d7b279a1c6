#pragma once

#include "ui_kit/animated_value.h"

#include <QWidget>

#include <functional>

namespace halvane {

// The short status message floating at the top of the widget card: white
// semibold text in a translucent capsule with a thin light border and a soft
// shadow. It takes no clicks, and never covers the face's buttons: it stands
// at the top unless one is there. A message scales in from 0.92 while fading
// in; when cleared, the last text scales and fades out.
class HudCapsuleView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kFontSize = 11.5;
    static constexpr double kPaddingH = 12;
    static constexpr double kPaddingV = 6;
    // The capsule's top edge below this widget's top.
    static constexpr double kTopInset = 20;
    static constexpr double kEnterSeconds = 0.15;
    static constexpr double kLeaveSeconds = 0.25;
    static constexpr double kHiddenScale = 0.92;

    explicit HudCapsuleView(QWidget* parent = nullptr);

    // Space kept between the capsule and a button it steps around.
    static constexpr double kButtonGap = 6;

    // An empty text takes the capsule away.
    void setMessage(const QString& message);
    // Where the face's buttons are now (in this view's coordinates): a
    // capsule that would cover one moves down below it.
    std::function<QList<QRect>()> buttonsToKeepClear;
    QString message() const { return m_message; }
    // The capsule's rect when fully shown (empty without a text).
    QRectF capsuleRect() const;
    double presence() const { return m_presence.value(); }

Q_SIGNALS:
    // The capsule came, went, took another size, or moved a frame of its
    // coming or going.
    void capsuleChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
    QString m_shownText;   // kept while the capsule leaves
    AnimatedValue m_presence{0.0};
};

} // namespace halvane
