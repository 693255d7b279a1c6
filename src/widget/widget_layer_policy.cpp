#include "widget/widget_layer_policy.h"

#include "model/widget_settings_enums.h"

namespace halvane {

WidgetLayer widgetLayerFor(const QString& themeRaw, const QString& layerRaw)
{
    if (enumFromRaw<WidgetTheme>(themeRaw) == WidgetTheme::notch)
        return WidgetLayer::notchIsland;
    if (enumFromRaw<WindowLayerMode>(layerRaw) == WindowLayerMode::desktop)
        return WidgetLayer::desktop;
    return WidgetLayer::floating;
}

WidgetLayerPolicy widgetLayerPolicy(WidgetLayer layer)
{
    // A frameless tool window stays off the task bar; the stacking hint puts
    // it above or below normal windows. Sticky placement on every desktop is
    // set apart, through the X11 helper, for all three layers.
    const Qt::WindowFlags base = Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    WidgetLayerPolicy policy;
    policy.layer = layer;
    switch (layer) {
    case WidgetLayer::notchIsland:
        policy.flags = base | Qt::WindowStaysOnTopHint;
        policy.movable = false;
        policy.ignoresMouseUntilExpanded = true;
        policy.tracksPointer = true;
        break;
    case WidgetLayer::desktop:
        policy.flags = base | Qt::WindowStaysOnBottomHint;
        policy.collapsesIsland = true;
        break;
    case WidgetLayer::floating:
        policy.flags = base | Qt::WindowStaysOnTopHint;
        policy.collapsesIsland = true;
        break;
    }
    return policy;
}

} // namespace halvane
