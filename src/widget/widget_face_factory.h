#pragma once

#include "model/widget_settings_enums.h"

#include <functional>

class QWidget;

namespace halvane {

class NotchIslandState;
class WidgetHoverState;
class WidgetServices;
class WidgetSettings;

// The front face of the widget card for a style (the island has no card).
QWidget* makeFrontFace(WidgetTheme theme, WidgetServices& music, WidgetSettings& settings,
                       WidgetHoverState& hoverState, std::function<void()> onFlipCard, QWidget* parent);

// The island style's view on `island`, which stands alone without a card.
QWidget* makeIslandView(WidgetServices& music, NotchIslandState& island, QWidget* parent);

} // namespace halvane
