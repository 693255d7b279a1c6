#pragma once

#include "widget/playback_times.h"

#include <QWidget>

namespace halvane {

class WidgetServices;

// The album card's control panel over the bottom of the cover: a dark
// gradient (its bottom corners follow the cover's) holding ⏮ ⏯ ⏭ and a time
// row "m:ss ─── m:ss". A new time repaints the time row only, and only when
// a text or the bar's fill (by a device pixel) changes.
class CoverControlsOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPaddingTop = 16;
    static constexpr double kPaddingBottom = 8;
    static constexpr double kRowSpacing = 6;
    static constexpr double kTransportSpacing = 14;
    static constexpr double kTransportHeight = 26;
    static constexpr double kTimeRowHeight = 13;
    static constexpr double kTimePaddingH = 10;
    static constexpr double kTimeSpacing = 6;
    static constexpr double kBarHeight = 2.5;
    static constexpr double kTimeFontSize = 9.5;

    // Height of the panel for any cover.
    static constexpr double panelHeight()
    {
        return kPaddingTop + kTransportHeight + kRowSpacing + kTimeRowHeight + kPaddingBottom;
    }

    CoverControlsOverlay(WidgetServices& music, QWidget* parent = nullptr);

    // The cover's corner radius, for the panel's bottom corners.
    void setCornerRadius(double radius);
    void setTimes(const PlaybackTimes::Clock& times);
    PlaybackTimes::Clock times() const { return m_times; }
    QRectF timeRowRect() const;
    // One of its buttons is held down (the panel must stay up until release).
    bool isButtonPressed() const;

Q_SIGNALS:
    void buttonPressedChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The time row as drawn for `times`: both texts, the bar and its fill.
    struct TimeRow {
        QString elapsed;
        QString total;
        double elapsedWidth = 0;
        double totalWidth = 0;
        QRectF bar;
        double fill = 0;
    };
    TimeRow timeRow(const PlaybackTimes::Clock& times) const;
    void layoutButtons();

    QWidget* m_previous = nullptr;
    QWidget* m_playPause = nullptr;
    QWidget* m_next = nullptr;
    double m_cornerRadius = 16;
    PlaybackTimes::Clock m_times;
};

} // namespace halvane
