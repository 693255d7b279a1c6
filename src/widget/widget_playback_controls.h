#pragma once

#include <QString>

namespace halvane {

// What the widget panel and its view need of the now-playing controller.
class WidgetPlaybackControls {
public:
    virtual ~WidgetPlaybackControls() = default;

    // One record back (-1) or forward (+1).
    virtual void step(int delta, bool rapid, bool playSound) = 0;
    // A held arrow: fast flipping starts and ends.
    virtual void beginHoldFlip(int delta) = 0;
    virtual void endHoldFlip() = 0;
    virtual void togglePlayPause() = 0;

    virtual QString nowPlayingTitle() const = 0;
};

} // namespace halvane
