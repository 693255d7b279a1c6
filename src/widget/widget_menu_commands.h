#pragma once

#include "model/widget_settings_enums.h"
#include "widget/widget_menu_model.h"

#include <functional>

namespace halvane {

class WidgetSettings;

// What the widget menus' entries do. Style and layer choices store the raw
// text and then announce the change once (even when the text is the same);
// the window entries post their notification without an object.
class WidgetMenuCommands {
public:
    // `flipCard` turns the card over; `quit` ends the application through
    // its normal termination path.
    WidgetMenuCommands(WidgetSettings& settings, std::function<void()> flipCard, std::function<void()> quit);

    void run(const WidgetMenuEntry& entry);

    void setWindowLayer(WindowLayerMode mode);
    void setWidgetTheme(WidgetTheme theme);
    // Stores the layer the toggle entry names: back to floating from the
    // desktop layer, else the desktop layer.
    void toggleWindowLayer();

private:
    void announce();

    WidgetSettings& m_settings;
    std::function<void()> m_flipCard;
    std::function<void()> m_quit;
};

} // namespace halvane
