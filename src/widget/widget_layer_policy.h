#pragma once

#include <QString>
#include <Qt>

namespace halvane {

// Where the widget panel lives on screen, computed from the style and the
// layer setting: the notch island overrides the layer setting.
enum class WidgetLayer { notchIsland, desktop, floating };

// What each layer asks of the panel.
struct WidgetLayerPolicy {
    WidgetLayer layer = WidgetLayer::floating;
    Qt::WindowFlags flags;          // the panel's window flags for this layer
    bool movable = true;            // the user may drag the panel
    bool ignoresMouseUntilExpanded = false;
    bool tracksPointer = false;     // the island's hover zones follow the pointer
    bool collapsesIsland = false;   // entering this layer collapses the island
};

// The layer for a stored style text ("sd.theme") and layer text ("sd.layer").
// Any layer text other than the desktop one counts as floating.
WidgetLayer widgetLayerFor(const QString& themeRaw, const QString& layerRaw);

WidgetLayerPolicy widgetLayerPolicy(WidgetLayer layer);

} // namespace halvane
