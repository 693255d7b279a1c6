/*
 * Turns a style into a newly allocated view and returns it as a plain QWidget, so callers depend
 * on none of the concrete view classes; `parent` is passed on to every view.
 */
#include "widget/widget_face_factory.h"

#include "widget/compact_theme_view.h"
#include "widget/gallery_theme_view.h"
#include "widget/notch_island_view.h"
#include "widget/vinyl_theme_view.h"
#include "widget/widget_services.h"

namespace halvane {

QWidget* makeFrontFace(WidgetTheme theme, WidgetServices& music, WidgetSettings& settings,
                       WidgetHoverState& hoverState, std::function<void()> onFlipCard, QWidget* parent)
{
    switch (theme) {
    case WidgetTheme::compact:
        return new CompactThemeView(music, settings, hoverState, std::move(onFlipCard), parent);
    case WidgetTheme::vinyl:
        return new VinylThemeView(music, settings, hoverState, std::move(onFlipCard), music.scheduler(), parent);
    // Both leave the switch for the gallery view below, so the island style gets a usable face
    // here too.
    case WidgetTheme::halvane:
    case WidgetTheme::notch:
        break;
    }
    return new GalleryThemeView(music, settings, hoverState, std::move(onFlipCard), parent);
}

QWidget* makeIslandView(WidgetServices& music, NotchIslandState& island, QWidget* parent)
{
    return new NotchIslandView(music, island, parent);
}

} // namespace halvane
