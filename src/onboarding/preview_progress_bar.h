#pragma once

#include <QWidget>

namespace halvane {

// The preview's progress row: elapsed time, the bar, total time. A click
// on the bar reports where it fell (x in the bar and the bar's width).
class PreviewProgressBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 680;
    static constexpr double kTimeWidth = 34;
    static constexpr double kSpacing = 10;
    static constexpr double kBarHeight = 4;

    explicit PreviewProgressBar(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kMaxWidth, 18}; }

    void setTimes(double currentTime, double duration);
    void setSeasonal(bool seasonal);
    QRectF barRect() const;
    QString elapsedText() const;
    QString totalText() const;

Q_SIGNALS:
    void seekRequested(double x, double barWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    double m_currentTime = 0;
    double m_duration = 0;
    bool m_seasonal = false;
};

} // namespace halvane
