#pragma once

#include "platform/clock.h"
#include "platform/scheduler.h"
#include "shop/record_shop_view.h"

#include <QObject>

#include <functional>
#include <memory>

namespace halvane {

class FlipSounds;
class RecordShopSelectionState;
class RecordShopServices;
class RecordShopWindow;
class WidgetSettings;

// The record shop window's controller: shows the window (hiding the widget),
// steps through the records with their flip sounds, plays the centre record,
// and hands the screen to the widget when the shop collapses, or is
// minimised or closed while something plays.
class RecordShopWindowController final : public QObject {
    Q_OBJECT
public:
    RecordShopWindowController(RecordShopServices& services, WidgetSettings& settings,
                               RecordShopSelectionState& selection, FlipSounds& sounds, Scheduler& scheduler,
                               Clock& clock, std::function<void()> onHideWidget,
                               std::function<void()> onShowWidget, QObject* parent = nullptr);
    ~RecordShopWindowController() override;

    // Builds the window's content view from the window's actions; set
    // before the first show (without it the window stays empty).
    using ViewFactory = std::function<RecordShopView*(RecordShopView::Actions)>;
    void setViewFactory(ViewFactory factory) { m_makeView = std::move(factory); }

    // Shows the shop window, building it on first use.
    void show();
    void collapseToWidget();
    void step(int delta, bool fast);
    void playCurrent();
    void handleEscape();
    void handleRapidStop();
    bool shouldPassScrollToView() const;
    bool isPlayingAnywhere() const;

    // Nothing before the first show.
    RecordShopWindow* window() const { return m_window.get(); }
    RecordShopView* view() const { return m_view; }

private:
    void build();
    void centerOnVisibleFrame();
    // The empty shelf's demo records are on screen (onboarding step 1).
    bool isPreviewShown() const;
    void playFlipSound(bool fast);
    void windowWillMiniaturizeOrClose();

    RecordShopServices& m_services;
    WidgetSettings& m_settings;
    RecordShopSelectionState& m_selection;
    FlipSounds& m_sounds;
    Scheduler& m_scheduler;
    Clock& m_clock;
    std::function<void()> m_onHideWidget;
    std::function<void()> m_onShowWidget;
    ViewFactory m_makeView;
    std::unique_ptr<RecordShopWindow> m_window;
    RecordShopView* m_view = nullptr;
};

} // namespace halvane
