/*
 * Passes the widget's playback commands straight to the now-playing controller and keeps no state
 * of its own.
 */
#pragma once

#include "widget/widget_playback_controls.h"
#include "playback/music_controller.h"

namespace halvane {

// The widget's playback controls over the now-playing controller.
class ApplicationWidgetControls final : public WidgetPlaybackControls {
public:
    explicit ApplicationWidgetControls(MusicController& music) : m_music(music) {}

    void step(int delta, bool rapid, bool playSound) override { m_music.step(delta, rapid, playSound); }
    void beginHoldFlip(int delta) override { m_music.beginHoldFlip(delta); }
    void endHoldFlip() override { m_music.endHoldFlip(); }
    void togglePlayPause() override { m_music.togglePlayPause(); }
    // Read afresh on each call, so no title is kept here.
    QString nowPlayingTitle() const override { return m_music.currentTrack().title; }

private:
    // Held by reference and not owned, so the controller has to outlive this object.
    MusicController& m_music;
};

} // namespace halvane
