#pragma once

#include <QPoint>
#include <QWidget>

namespace halvane {

class WidgetHoverState;

// Hosts the widget root view in the panel: reports hover, turns the card on
// a double click and drags the panel once the pointer has moved past the
// platform's drag distance.
class DraggableHostingView final : public QWidget {
    Q_OBJECT
public:
    DraggableHostingView(QWidget* rootView, QWidget* parent = nullptr);

    void setHoverState(WidgetHoverState* hoverState) { m_hoverState = hoverState; }
    void setMovable(bool movable) { m_movable = movable; }
    bool isMovable() const { return m_movable; }

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QWidget* m_rootView;
    WidgetHoverState* m_hoverState = nullptr;
    bool m_movable = true;
    bool m_dragging = false;
    bool m_systemMove = false;
    bool m_pressed = false;
    QPoint m_pressAt;       // global
    QPoint m_pressOffset;
};

} // namespace halvane
