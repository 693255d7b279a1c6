#pragma once

#include <QWidget>

namespace halvane {

// The indeterminate progress spinner: twelve spokes turning while the
// widget is visible.
class BusySpinner final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 83;   // twelve spokes a second
    static constexpr int kSide = 22;

    explicit BusySpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kSide, kSide}; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QColor m_color{71, 85, 105};
    int m_step = 0;
    int m_timer = 0;
};

} // namespace halvane
