#pragma once

#include "model/library_backend.h"
#include "model/widget_settings_enums.h"

#include <QImage>

#include <functional>
#include <memory>

namespace halvane {

class SettingsWindow;
class WidgetSettings;

// What the application coordinator builds and drives, as it sees it. The
// application gives builders for the real controller and windows; tests give
// their own.
struct AppCoordinatorParts {
    // The now-playing controller.
    class Music {
    public:
        virtual ~Music() = default;
        virtual bool isPlaying() const = 0;
        virtual void togglePlayPause() = 0;
    };

    // The desktop widget panel.
    class WidgetPanel {
    public:
        virtual ~WidgetPanel() = default;
        virtual void showAndFocus() = 0;
        virtual void orderOut() = 0;
        virtual void snapToAnchor(ScreenAnchor anchor) = 0;
    };

    // The record shop window.
    class ShopWindow {
    public:
        virtual ~ShopWindow() = default;
        // Shows the window (building it on first use), hiding the widget
        // first, and refreshes the shelf.
        virtual void show() = 0;
    };

    std::function<std::unique_ptr<WidgetSettings>()> makeSettings;
    // The active library source (touching it makes the store).
    std::function<LibraryBackend()> currentBackend;
    std::function<void(const QImage& icon)> setApplicationIcon;
    std::function<std::unique_ptr<Music>(WidgetSettings&)> makeMusic;
    std::function<std::unique_ptr<WidgetPanel>(Music&, WidgetSettings&)> makeWidgetPanel;
    std::function<std::unique_ptr<ShopWindow>(Music&, WidgetSettings&, std::function<void()> onHideWidget,
                                              std::function<void()> onShowWidget)>
        makeShopWindow;
    std::function<std::unique_ptr<SettingsWindow>(Music&, WidgetSettings&, std::function<void(ScreenAnchor)> onSnap)>
        makeSettingsWindow;
    std::function<void()> startUpdater;
    // Start-up work that the shop's first frame does not wait for; runs once
    // that frame has been painted.
    std::function<void(WidgetSettings&)> afterFirstFrame;
    // Pauses what the active source plays; returns when done.
    std::function<void(LibraryBackend, Music&)> pauseAtQuit;
    // Ends the main loop (without closing the windows first).
    std::function<void()> exitApplication;
};

} // namespace halvane
