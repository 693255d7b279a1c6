/*
 * Runs the shop window as one side of a pair with the widget: bringing up one side hides the other
 * through the two callbacks given at construction. The window is built on the first show() and
 * kept afterwards, and events from it and from the view come back here as callbacks. Stepping and
 * playing branch first on whether the library has tracks, then on whether the now-playing page is
 * showing. The selected index lives in the shared selection state. The view factory is read during
 * that first build, so it must be set earlier.
 */
#include "shop/record_shop_window_controller.h"

#include "shop/record_shop_selection_state.h"
#include "shop/record_shop_services.h"
#include "shop/record_shop_window.h"
#include "ui_kit/window_centering.h"
#include "ui_kit/x11_window_desktops.h"
#include "library/widget_settings.h"
#include "model/library_backend_traits.h"
#include "shop/record_shop_view.h"
#include "shop/shop_view_state.h"
#include "playback/flip_sounds.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace halvane {

RecordShopWindowController::RecordShopWindowController(RecordShopServices& services, WidgetSettings& settings,
                                                       RecordShopSelectionState& selection, FlipSounds& sounds,
                                                       Scheduler& scheduler, Clock& clock,
                                                       std::function<void()> onHideWidget,
                                                       std::function<void()> onShowWidget, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_settings(settings)
    , m_selection(selection)
    , m_sounds(sounds)
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_onHideWidget(std::move(onHideWidget))
    , m_onShowWidget(std::move(onShowWidget))
{
}

RecordShopWindowController::~RecordShopWindowController() = default;

void RecordShopWindowController::show()
{
    if (m_onHideWidget)
        m_onHideWidget();
    if (m_window) {
        // Clears the minimised bit alone, so a maximised or full-screen state survives the
        // restore.
        if (m_window->windowState() & Qt::WindowMinimized)
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        // Left open on another desktop, the shop comes to the user's.
        if (QWindow* handle = m_window->windowHandle())
            moveToCurrentDesktop(*handle);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        m_services.refreshSessionIfNeeded();
        return;
    }
    // Placed once, in build(): a second centring once the window manager
    // has framed the window would move it in front of the user, by the
    // frame's size when the frame is already known and not at all otherwise.
    build();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_services.refreshSessionIfNeeded();
}

void RecordShopWindowController::build()
{
    m_window = std::make_unique<RecordShopWindow>(m_scheduler, m_clock);
    // Without a factory m_view stays null, which isPreviewShown() counts as the demo being on
    // screen.
    if (m_makeView) {
        m_view = m_makeView({.onCollapseToWidget = [this] { collapseToWidget(); },
                             .onStep = [this](int delta, bool fast) { step(delta, fast); },
                             .onRapidStop = [this] { handleRapidStop(); }});
        m_window->setContentView(m_view);
    }
    m_window->resize(RecordShopWindow::kWidth, RecordShopWindow::kHeight);
    // Comes after the resize because the centring reads the frame's size.
    centerOnVisibleFrame();

    m_window->onStep = [this](int delta, bool fast) { step(delta, fast); };
    m_window->onPlayCurrent = [this] { playCurrent(); };
    m_window->onCollapse = [this] { handleEscape(); };
    m_window->onRapidStop = [this] { handleRapidStop(); };
    m_window->shouldPassScrollToView = [this] { return shouldPassScrollToView(); };
    m_window->onWillMiniaturize = [this] { windowWillMiniaturizeOrClose(); };
    m_window->onWillClose = [this] { windowWillMiniaturizeOrClose(); };
    // Restoring the window hides the widget that minimising may have brought up.
    m_window->onDidDeminiaturize = [this] {
        if (m_onHideWidget)
            m_onHideWidget();
    };
}

void RecordShopWindowController::centerOnVisibleFrame()
{
    if (!m_window)
        return;
    QScreen* screen = m_window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;   // the window system places it
    // availableGeometry() leaves out panels and docks, so the window is centred in the space that
    // remains.
    m_window->move(centeredOrigin(screen->availableGeometry(), m_window->frameGeometry().size()));
}

void RecordShopWindowController::collapseToWidget()
{
    // isPlayingAnywhere() returns false until this setting is on, so collapsing once also lets a
    // later minimise or close hand over to the widget.
    m_settings.setHasUserEnabledWidget(true);
    if (m_window)
        m_window->hide();
    if (m_onShowWidget)
        m_onShowWidget();
}

bool RecordShopWindowController::isPreviewShown() const
{
    return !m_view || m_view->state().onboardingStep() == 1;
}

void RecordShopWindowController::step(int delta, bool fast)
{
    if (!m_services.libraryHasTracks()) {
        // The demo records are stepped only while they are on screen.
        if (!isPreviewShown())
            return;
        m_services.stepDemo(delta);
        playFlipSound(fast);
        return;
    }
    // The selected index counts within the filtered list, so the two are read together.
    const QList<RecordAlbumItem> items = m_services.filteredItems();
    const int selected = m_selection.selectedIndex();
    if (m_selection.isShowingNowPlaying()) {
        // Album by album: a held key changes the album once.
        if (fast || delta == 0)
            return;
        // The size of delta is ignored here: +3 and +1 both move one album on. An empty result
        // leaves the selection where it was.
        const std::optional<int> index =
            delta > 0 ? m_services.playNext(items, selected) : m_services.playPrevious(items, selected);
        if (index)
            m_selection.setSelectedIndex(*index);
        return;
    }
    const int count = int(items.size());
    if (count == 0)
        return;
    // Clamps to the list instead of wrapping. With 12 records, 10 + 5 gives 15 and lands on 11,
    // while 1 - 3 gives -2 and lands on 0. Pushing on at either end leaves the index unchanged,
    // and the return below then keeps the flip silent too.
    const int target = selected + delta;
    const int next = target < 1 ? 0 : qMin(count - 1, target);
    if (next == selected)
        return;
    m_selection.setSelectedIndex(next);
    playFlipSound(fast);
}

void RecordShopWindowController::playFlipSound(bool fast)
{
    if (m_settings.enableFlipSound())
        m_sounds.playFlip(fast, float(m_settings.flipSoundVolume()));
}

void RecordShopWindowController::handleRapidStop()
{
    if (m_settings.enableFlipSound())
        m_sounds.playSettle(float(m_settings.flipSoundVolume()));
}

void RecordShopWindowController::playCurrent()
{
    if (!m_services.libraryHasTracks()) {
        if (isPreviewShown())
            m_services.toggleDemoPlayback();
        return;
    }
    // On the now-playing page the key toggles playback instead of starting the selected record;
    // the backend's traits decide whether the now-playing state or the provider takes the toggle.
    if (m_selection.isShowingNowPlaying()) {
        const LibraryBackend backend = m_services.backend();
        if (traitsOf(backend).shopPlayKeyUsesNowPlaying)
            m_services.toggleNowPlaying();
        else
            m_services.toggleProvider(backend);
        return;
    }
    const QList<RecordAlbumItem> items = m_services.filteredItems();
    if (items.isEmpty())
        return;
    // The filter can shrink the list under the selection: index 9 with 5 records left plays the
    // one at 4. The upper bound holds because an empty list has already returned.
    const int index = qBound(0, m_selection.selectedIndex(), int(items.size()) - 1);
    m_services.playTrack(items.at(index), 0);
    // With the page switched, the next press takes the toggle branch above.
    m_selection.setShowingNowPlaying(true);
}

// Works in two levels: the first call leaves the now-playing page, the next one collapses the
// shop.
void RecordShopWindowController::handleEscape()
{
    if (m_selection.isShowingNowPlaying()) {
        m_selection.setShowingNowPlaying(false);
        return;
    }
    collapseToWidget();
}

bool RecordShopWindowController::shouldPassScrollToView() const
{
    return m_selection.isShowingGenreGrid() || m_selection.isShowingNowPlaying();
}

// A backend with its own player is asked directly; for the others the now-playing state answers,
// and demo playback does not count.
bool RecordShopWindowController::isPlayingAnywhere() const
{
    if (!m_settings.hasUserEnabledWidget() || !m_services.libraryHasTracks())
        return false;
    const LibraryBackend backend = m_services.backend();
    if (traitsOf(backend).hasOwnPlayer)
        return m_services.providerIsPlaying(backend);
    return m_services.nowPlayingIsPlaying() && m_services.nowPlayingSource() != MusicSource::demo;
}

void RecordShopWindowController::windowWillMiniaturizeOrClose()
{
    if (isPlayingAnywhere() && m_onShowWidget)
        m_onShowWidget();
}

} // namespace halvane
