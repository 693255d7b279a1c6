#pragma once

#include "model/widget_settings_enums.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace halvane {

class EqualizerBarsView;
class WidgetServices;
class WidgetSettings;

// The small controls the card faces share: the play/pause disc, the
// previous and next buttons (tap to step, hold to flip fast) and the
// equalizer pill.
namespace CardControls {

// A round play/pause button of `diameter`: "pause.fill" while playing, else
// "play.fill" nudged right; white on a translucent white disc.
struct PlayButtonLook {
    double diameter = 26;
    double symbolSize = 11.5;
    double fillOpacity = 0.22;
    double ringOpacity = 0.24;   // 0: no ring
    double ringWidth = 0.7;
};
QWidget* makePlayPauseButton(WidgetServices& music, PlayButtonLook look, QWidget* parent);

// Previous (-1) or next (+1): a tap steps one record, holding flips fast.
QWidget* makeHoldFlipButton(WidgetServices& music, int direction, double iconSize, double hitSize, QWidget* parent);

// The three-bar meter, moving while `playing` says so, in the style stored
// in `style` (following each change at once; the classic style without
// settings); `onTap` (when set) runs on a tap. `paintScale` shrinks the
// drawing about its centre without changing the 26 x 23 layout size.
// `primary` colours the pill (unset: the colour scheme's primary, for a face
// that follows it). It repaints on the music's changes.
struct EqualizerSpec {
    std::function<bool()> playing;
    WidgetSettings* style = nullptr;
    std::function<void()> onTap;
    double paintScale = 1;
    QColor primary = {};
};
EqualizerBarsView* makeEqualizer(WidgetServices& music, EqualizerSpec spec, QWidget* parent);

// A tap on a face's equalizer: the other style is stored and announced,
// then named in the HUD ("波形：…").
void equalizerTapped(WidgetSettings& settings, WidgetServices& music);

} // namespace CardControls

} // namespace halvane
