#pragma once

#include <memory>

namespace halvane {

class FlipSounds;
class MusicController;
class WidgetSettings;

// The application's controller on the shared store, providers and services,
// with the widget's flip sound engine.
std::unique_ptr<MusicController> makeApplicationMusicController(WidgetSettings& settings, FlipSounds& flipSounds);

} // namespace halvane
