#pragma once

#include <QWidget>

#include <functional>

namespace halvane {

// The transport bar's progress row: the elapsed time, a thin track filled
// by the share played, and the total time. A click on the track asks to
// seek with the click's x and the track's width (the receiver decides).
class ProgressRowView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideInset = 26;
    static constexpr int kSpacing = 10;
    static constexpr int kTimeWidth = 34;
    static constexpr double kTrackHeight = 3.5;
    static constexpr int kHeight = 16;

    explicit ProgressRowView(std::function<void(double x, double width)> onSeek, QWidget* parent = nullptr);

    void setTimes(double time, double duration);
    void setSeasonal(bool seasonal);

    QString elapsedText() const { return m_elapsed; }
    QString totalText() const { return m_total; }
    double fraction() const { return m_fraction; }
    // The clickable track, in this widget's coordinates.
    QRectF trackRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void(double, double)> m_onSeek;
    QString m_elapsed;
    QString m_total;
    double m_fraction = 0;
    bool m_seasonal = false;
};

} // namespace halvane
