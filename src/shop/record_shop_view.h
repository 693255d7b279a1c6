#pragma once

#include "shop/shop_view_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace halvane {

class Clock;
class MonotonicClock;
class RecordShopSelectionState;
class RecordStageView;
class Scheduler;
class SeasonalBackdropView;
class CrossFade;
class ShopViewServices;
class WidgetSettings;

// The whole content of the record shop window: the seasonal backdrop, the
// page column (top bar, one page, caption and transport bar) and the local
// import overlay, over a ShopViewState that holds the view state and runs
// the change handlers. It keeps no model: it shows the services' published
// state and sends every user action to them or to the window's closures.
//
// Pages and bars built elsewhere plug into named slots with setSlotView(),
// or with setSlotFactory() for a page that is built the first time it is
// shown (or asked for with slotView()); the shell owns them from then on,
// shows each only when its page or bar is on screen and lays it out:
//   topBar          full width at the top, padded 24 left/right, 16 above,
//                   12 below, at its sizeHint height; only while the shelf
//                   has tracks or a cached shelf is being read.
//   genreGrid       fills the page area while the genre grid shows (no
//                   transport bar under it).
//   nowPlayingPage  fills the page area while the now-playing page is open
//                   and the shelf has tracks; opened from the stage it
//                   cross-fades in on a spring.
//   stageCaption    full width under the stage, padded 2 below; only on the
//                   stage page with tracks (or a cached shelf coming).
//   transportBar    centred under the stage page (with tracks) or the
//                   now-playing page, padded 4 above and 18 below.
//   importOverlay   covers the whole view, above everything, while a local
//                   import runs.
//   stageEmptyState fills the stage while the shelf is empty (onboarding).
// Slot views read and write the view state through state(): tabs, open
// detail shelves, popover flags, setShowingNowPlaying(), applyCenterIndex().
class RecordShopView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 960;
    static constexpr int kMinimumHeight = 620;

    struct Actions {
        std::function<void()> onCollapseToWidget;
        std::function<void(int delta, bool isRapid)> onStep;
        std::function<void()> onRapidStop;
    };

    struct Timing {
        Scheduler& scheduler;
        Clock& clock;
        MonotonicClock& monotonic;
    };

    enum class Slot { topBar, genreGrid, nowPlayingPage, stageCaption, transportBar, importOverlay, stageEmptyState };

    RecordShopView(ShopViewServices& services, WidgetSettings& settings, RecordShopSelectionState& selection,
                   Actions actions, Timing timing, QWidget* parent = nullptr);
    ~RecordShopView() override;

    ShopViewState& state() { return *m_state; }
    const Actions& actions() const { return m_actions; }
    RecordStageView& stage() const { return *m_stage; }
    SeasonalBackdropView& backdrop() const { return *m_backdrop; }

    // Puts `view` into `slot` (replacing and deleting what was there).
    void setSlotView(Slot slot, QWidget* view);
    // Leaves `slot` empty until its page is first shown or asked for, then
    // puts `make()` into it as setSlotView would.
    void setSlotFactory(Slot slot, std::function<QWidget*()> make);
    // The view in `slot`, built now if it waits for its first showing.
    QWidget* slotView(Slot slot);

    // The view is on screen with its frame in place: the backdrop and,
    // with a shelf, the top bar and (on the stage page) the caption and the
    // transport bar with its buttons; without one, the stage's empty-state
    // view.
    bool showsShell() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void relayout();
    void applyState();
    QWidget*& slotRef(Slot slot);
    QWidget* builtSlotView(Slot slot) const;
    void build(Slot slot);
    void place(Slot slot, QWidget* view);
    void fadeInNowPlaying(QWidget* page);

    ShopViewServices& m_services;
    Actions m_actions;
    std::unique_ptr<ShopViewState> m_state;
    SeasonalBackdropView* m_backdrop = nullptr;
    RecordStageView* m_stage = nullptr;
    static constexpr int kSlotCount = int(Slot::stageEmptyState) + 1;
    QWidget* m_slots[kSlotCount] = {};
    std::function<QWidget*()> m_slotFactories[kSlotCount];
    QPointer<CrossFade> m_openFade;
    std::optional<ShopViewState::Page> m_shownPage;
};

} // namespace halvane
