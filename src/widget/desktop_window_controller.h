#pragma once

#include "widget/notch_hover_tracker.h"
#include "widget/widget_layer_policy.h"
#include "model/widget_settings_enums.h"
#include "platform/scheduler.h"

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <functional>

#include <memory>
#include <optional>

namespace halvane {

class DraggableHostingView;
class NotchIslandState;
class WidgetHoverState;
class WidgetRootView;
class WidgetServices;
class WidgetSettings;
class WidgetWindow;

// The desktop widget panel: built once (hidden), placed at its layer, its
// stored position or one of nine anchors, sized to its view, and in the notch
// island style pinned to the top centre of the screen, expanding while the
// pointer rests at the top. After every fit and restore the card lies wholly
// on one screen's visible frame. The stored position is the card's: the
// island never writes it.
class DesktopWindowController final : public QObject {
    Q_OBJECT
public:
    // The island follows the pointer this often (there is no global mouse
    // monitor on X11).
    static constexpr int kPointerPollMs = 50;

    DesktopWindowController(WidgetServices& music, WidgetSettings& settings, Scheduler& scheduler,
                            NotchIslandState& island, QObject* parent = nullptr);
    ~DesktopWindowController() override;

    // Brings the widget up and gives it focus; a desktop-level widget comes
    // back floating.
    void showAndFocus();
    // Takes the panel off screen.
    void orderOut();
    // Moves the panel to one of nine places on its screen and stores it.
    void snapToAnchor(ScreenAnchor anchor);

    WidgetWindow& window() const { return *m_window; }
    WidgetRootView& rootView() const { return *m_rootView; }
    WidgetHoverState& hoverState() const { return *m_hoverState; }
    std::optional<WidgetLayer> appliedLayer() const { return m_appliedLayer; }
    bool isTrackingPointer() const { return m_pointerPoll.isActive(); }

    // Where the pointer is (global coordinates); the system cursor unless
    // replaced.
    void setPointerSource(std::function<QPointF()> source) { m_pointerSource = std::move(source); }

    void applyWindowLayer(bool desktop);
    void resizeToFit();
    void layoutNotchIsland();
    // One pointer position (global coordinates) for the island's hover zones.
    void updateNotchHover(const QPointF& pointer);
    void expandNotch();
    void collapseNotch();

private Q_SLOTS:
    void scheduleSettingsChange();

private:
    bool isNotchStyle() const;
    void restoreWindowPosition();
    void observeSettings();
    void applySettingsChange();
    void windowDidMove(const QPoint& origin);
    void storeCardOrigin(const QPoint& origin);
    static QList<QRect> visibleFrames();
    void startPointerTracking();
    void stopPointerTracking();
    void onScreensChanged();

    WidgetServices& m_music;
    WidgetSettings& m_settings;
    NotchIslandState& m_island;
    std::unique_ptr<WidgetHoverState> m_hoverState;
    WidgetRootView* m_rootView = nullptr;
    DraggableHostingView* m_hostingView = nullptr;
    std::unique_ptr<WidgetWindow> m_window;
    std::optional<WidgetLayer> m_appliedLayer;
    std::function<QPointF()> m_pointerSource;
    TimerHandle m_pointerPoll;
    NotchHoverTracker m_hover;
    bool m_settingsChangeQueued = false;
    // The panel hangs as the island: its moves are not the card's, and the
    // card goes back to its stored place when another style is chosen.
    bool m_islandPlaced = false;
    // The card's size the last time it was fitted (the island's anchors).
    QSize m_cardSize;
};

} // namespace halvane
