#pragma once

#include "shop/stage_arrow_hold.h"
#include "ui_kit/animated_value.h"

#include <QPixmap>
#include <QWidget>

namespace halvane {

// The round arrow at one side of the record stage: a click steps one
// record, holding flips rapidly until release (StageArrowHold). Painted
// with room for its shadow and its hover scale around the 46-point disc,
// from a picture drawn once per look: the stage under the arrow repaints on
// every frame of a step, and the arrow with it.
// A disabled arrow keeps receiving mouse events (so a hold that reaches the
// end of the shelf still ends on release); hiding the arrow mid-hold ends
// the hold as a release would.
class StageArrowButton final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDiameter = 46;
    // Room around the disc for the shadow and the hover scale.
    static constexpr int kMargin = 18;

    StageArrowButton(Scheduler& scheduler, int direction, StageArrowHold::Actions actions,
                     QWidget* parent = nullptr);

    void setArrowDisabled(bool disabled);
    bool isArrowDisabled() const { return m_hold.isDisabled(); }
    // The row's hover fade: 0 hides the arrow and makes it untouchable.
    void setRowOpacity(double opacity);
    const StageArrowHold& hold() const { return m_hold; }
    // How many times the arrow's picture was drawn: once per look (hover,
    // press, end of the shelf), however often the arrow is repainted.
    int picturesDrawn() const { return m_picturesDrawn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Everything the arrow's picture shows but the row's fade.
    struct Look {
        double scale = 1;
        double hover = 0;
        double press = 0;
        bool disabled = false;
        qreal dpr = 1;
        bool operator==(const Look&) const = default;
    };

    Look currentLook(qreal dpr) const;
    const QPixmap& picture(qreal dpr);
    QPixmap drawPicture(const Look& look) const;
    bool hitsDisc(QPointF point) const;
    void setHovered(bool hovered);
    void setPressing(bool pressing);

    int m_direction;
    StageArrowHold m_hold;
    bool m_hovered = false;
    bool m_pressing = false;
    double m_rowOpacity = 1;
    AnimatedValue m_scale{1.0};
    AnimatedValue m_hoverMix{0.0};
    AnimatedValue m_pressMix{0.0};
    QPixmap m_picture;
    Look m_pictureLook;
    int m_picturesDrawn = 0;
};

} // namespace halvane
