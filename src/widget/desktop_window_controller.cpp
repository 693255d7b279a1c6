/*
 * Builds the widget window once and keeps its layer, size and place in step with the settings and
 * the screens. Setting changes are gathered into one queued pass that applies the layer, fits the
 * size and, on leaving the island, puts the card back. m_islandPlaced keeps the two placements
 * apart: while it is set, window moves are not stored as the card's. In the island style a
 * repeating poll feeds the pointer to the hover tracker, whose callbacks expand and collapse the
 * island.
 */
#include "widget/desktop_window_controller.h"

#include "widget/draggable_hosting_view.h"
#include "widget/notch_island_geometry.h"
#include "widget/widget_hover_state.h"
#include "widget/widget_placement.h"
#include "widget/widget_window.h"
#include "library/widget_settings.h"
#include "widget/notch_island_state.h"
#include "widget/widget_root_view.h"
#include "widget/widget_services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace halvane {

namespace {

QString desktopLayerText()
{
    return rawValue(WindowLayerMode::desktop);
}

// Falls back to the first listed screen when no primary is set, and is null when there is no
// screen, so callers must check.
QScreen* mainScreen()
{
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

} // namespace

DesktopWindowController::DesktopWindowController(WidgetServices& music, WidgetSettings& settings,
                                                 Scheduler& scheduler, NotchIslandState& island, QObject* parent)
    : QObject(parent)
    , m_music(music)
    , m_settings(settings)
    , m_island(island)
    , m_hoverState(std::make_unique<WidgetHoverState>())
    , m_pointerSource([] { return QPointF(QCursor::pos()); })
    , m_pointerPoll(scheduler)
    , m_hover(scheduler, [this] { expandNotch(); }, [this] { collapseNotch(); })
{
    // The layouts reparent the root view into the hosting view and that into the window, so both
    // raw pointers live as long as m_window. m_hoverState is declared before m_window and so
    // outlives the views that use it.
    m_rootView = new WidgetRootView(music, settings, *m_hoverState, island);
    m_hostingView = new DraggableHostingView(m_rootView);
    m_hostingView->setHoverState(m_hoverState.get());

    m_window = std::make_unique<WidgetWindow>(scheduler);
    m_window->setWindowTitle(QStringLiteral("Halvane"));
    m_window->setMusic(&m_music);
    m_window->resize(initialPanelSize(m_hostingView->sizeHint()));
    m_cardSize = m_window->size();
    auto* fill = new QVBoxLayout(m_window.get());
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_hostingView);
    // The root view gives its regions in its own coordinates; the window needs them from its own
    // top left corner.
    m_window->inputRegion = [this] {
        return m_rootView->inputRegion().translated(m_rootView->mapTo(m_window.get(), QPoint(0, 0)));
    };
    m_window->onMoved = [this](const QPoint& origin) { windowDidMove(origin); };
    m_window->blurRegion = [this] {
        return m_rootView->blurRegion().translated(m_rootView->mapTo(m_window.get(), QPoint(0, 0)));
    };
    connect(m_rootView, &WidgetRootView::shapeChanged, m_window.get(), &WidgetWindow::updateShape);

    applyWindowLayer(m_settings.layerRaw() == desktopLayerText());
    // The panel has its style's fitted size before it is placed: a restored
    // or snapped position is checked and anchored with the size it shows.
    // The island hangs at the top centre and leaves the card's place alone.
    resizeToFit();
    if (!isNotchStyle())
        restoreWindowPosition();
    observeSettings();

    // Screen changes re-place the island.
    const auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &DesktopWindowController::onScreensChanged);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    // A screen added later needs its own geometry connection, or a change of its resolution would
    // go unnoticed.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        onScreensChanged();
    });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &DesktopWindowController::onScreensChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &DesktopWindowController::onScreensChanged);
}

// Defined here, where the types held by unique_ptr are complete; the header only forward declares
// them.
DesktopWindowController::~DesktopWindowController() = default;

// Reads the setting afresh, so after a theme change it names the new style while m_islandPlaced
// still tells of the old one. applySettingsChange relies on that difference.
bool DesktopWindowController::isNotchStyle() const
{
    return widgetLayerFor(m_settings.themeRaw(), {}) == WidgetLayer::notchIsland;
}

// The island style wins over `desktop`. May be called again for the same layer: the flags are then
// left alone, but dragging, pointer tracking and mouse handling are set anew.
void DesktopWindowController::applyWindowLayer(bool desktop)
{
    const WidgetLayer layer = isNotchStyle() ? WidgetLayer::notchIsland
        : desktop                           ? WidgetLayer::desktop
                                            : WidgetLayer::floating;
    const WidgetLayerPolicy policy = widgetLayerPolicy(layer);
    if (m_appliedLayer != layer) {
        // Changing the flags hides the panel: only when they change, and the
        // panel comes back if it was up.
        if (m_window->windowFlags() != policy.flags) {
            const bool wasVisible = m_window->isVisible();
            m_window->setLayerFlags(policy.flags);
            if (wasVisible)
                m_window->show();
        }
        m_appliedLayer = layer;
    }
    m_hostingView->setMovable(policy.movable);
    if (policy.tracksPointer) {
        // A collapsed island lets clicks through to what lies below; an expanded one takes them.
        m_window->setIgnoresMouseEvents(!m_island.isExpanded());
        startPointerTracking();
    } else {
        m_window->setIgnoresMouseEvents(false);
        stopPointerTracking();
    }
    if (policy.collapsesIsland)
        m_island.setExpanded(false);
}

void DesktopWindowController::restoreWindowPosition()
{
    // Cleared before the window moves: otherwise windowDidMove would drop the new place, and
    // snapToAnchor would store an origin without moving the window.
    m_islandPlaced = false;
    if (const auto origin = restoredOrigin(m_settings.windowX(), m_settings.windowY(), m_window->size(),
                                           visibleFrames()))
        m_window->move(*origin);
    else
        snapToAnchor(ScreenAnchor::bottomLeft);
}

void DesktopWindowController::snapToAnchor(ScreenAnchor anchor)
{
    QScreen* screen = m_window->screen();
    if (!screen)
        screen = mainScreen();
    if (!screen)
        return;
    // The island stays at the top centre; the anchor is the card's, where
    // it comes back.
    const QSize cardSize = m_islandPlaced ? m_cardSize : m_window->size();
    const QPoint origin = anchoredOrigin(anchor, screen->availableGeometry(), cardSize).toPoint();
    // While the island is up only the stored place changes, and the card takes it up when its
    // style returns.
    if (m_islandPlaced) {
        storeCardOrigin(origin);
        return;
    }
    m_window->move(origin);
    storeCardOrigin(m_window->pos());
}

void DesktopWindowController::windowDidMove(const QPoint& origin)
{
    // The island's place is not the card's.
    if (!m_islandPlaced)
        storeCardOrigin(origin);
}

void DesktopWindowController::storeCardOrigin(const QPoint& origin)
{
    m_settings.setWindowX(origin.x());
    m_settings.setWindowY(origin.y());
}

QList<QRect> DesktopWindowController::visibleFrames()
{
    QList<QRect> frames;
    for (QScreen* screen : QGuiApplication::screens())
        frames.append(screen->availableGeometry());
    return frames;
}

void DesktopWindowController::observeSettings()
{
    // Every setting but the stored position (which each move writes) may
    // change the style, the layer or the view's size.
    const QMetaObject* meta = m_settings.metaObject();
    // The slot is found by its signature text. It must stay a slot with this exact name and no
    // parameters, or the index is -1 and none of the connections below are made.
    const QMetaMethod apply = metaObject()->method(
        metaObject()->indexOfMethod("scheduleSettingsChange()"));
    // Starting at the offset leaves out inherited properties such as objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QByteArray name = property.name();
        if (!property.hasNotifySignal() || name == "windowX" || name == "windowY")
            continue;
        connect(&m_settings, property.notifySignal(), this, apply);
    }
}

// Several settings changed in one turn of the event loop lead to a single pass, since later calls
// find the flag set.
void DesktopWindowController::scheduleSettingsChange()
{
    if (m_settingsChangeQueued)
        return;
    m_settingsChangeQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before applying, so a setting changed during the pass queues another one.
        m_settingsChangeQueued = false;
        applySettingsChange();
    }, Qt::QueuedConnection);
}

void DesktopWindowController::applySettingsChange()
{
    applyWindowLayer(m_settings.layerRaw() == desktopLayerText());
    // The size is fitted before the place is restored, so the stored origin is checked against the
    // card's size and not the island's.
    const bool leavingIsland = m_islandPlaced && !isNotchStyle();
    resizeToFit();
    // The card comes back where it was before the island.
    if (leavingIsland)
        restoreWindowPosition();
}

void DesktopWindowController::resizeToFit()
{
    if (isNotchStyle()) {
        layoutNotchIsland();
        return;
    }
    // Tells the layout that the cached size hint is stale.
    m_hostingView->updateGeometry();
    const QRect fitted = resizedToFit(m_window->geometry(), m_hostingView->sizeHint());
    m_cardSize = fitted.size();
    // With m_islandPlaced still set the window is on its way from island to card, and
    // restoreWindowPosition places it next. Only a card already in place is kept on screen here.
    m_window->setGeometry(m_islandPlaced ? fitted : keptOnScreen(fitted, visibleFrames()));
    m_window->update();
}

void DesktopWindowController::layoutNotchIsland()
{
    QScreen* screen = mainScreen();
    m_island.updateGeometry(screen);
    if (!screen)
        return;
    // Set before the geometry changes, so the move it causes is not stored as the card's place.
    m_islandPlaced = true;
    // The island is placed within the full screen geometry, whereas the card uses the available
    // area without panels and docks.
    m_window->setGeometry(notchPanelFrame(screen->geometry()));
    m_window->update();
}

void DesktopWindowController::onScreensChanged()
{
    if (isNotchStyle())
        layoutNotchIsland();
}

void DesktopWindowController::showAndFocus()
{
    if (m_settings.layerRaw() == desktopLayerText()) {
        m_settings.setLayerRaw(rawValue(WindowLayerMode::floating));
        // Applied at once, so the window is shown with its new flags and does not wait for the
        // queued settings pass.
        applyWindowLayer(false);
    }
    if (isNotchStyle())
        layoutNotchIsland();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void DesktopWindowController::orderOut()
{
    m_window->hide();
}

void DesktopWindowController::startPointerTracking()
{
    // applyWindowLayer comes here on each settings pass; a running poll is kept and not restarted.
    if (m_pointerPoll.isActive())
        return;
    // The source is called on each tick, so one set later takes effect without a restart.
    m_pointerPoll.startRepeating(kPointerPollMs, [this] { updateNotchHover(m_pointerSource()); });
}

void DesktopWindowController::stopPointerTracking()
{
    m_pointerPoll.stop();
    m_hover.cancel();
}

void DesktopWindowController::updateNotchHover(const QPointF& pointer)
{
    if (!isNotchStyle() || !m_window->isVisible())
        return;
    m_hover.update(pointer, QRectF(m_window->geometry()), m_island);
}

void DesktopWindowController::expandNotch()
{
    // This runs as a callback from the tracker, so the style is checked again at that moment.
    if (!isNotchStyle())
        return;
    m_island.setExpanded(true);
    m_window->setIgnoresMouseEvents(false);
}

// Clicks pass through again from here on. Hovering can still reopen the island because the poll
// reads the pointer's position and needs no mouse events from the window.
void DesktopWindowController::collapseNotch()
{
    m_island.setExpanded(false);
    m_window->setIgnoresMouseEvents(true);
}

} // namespace halvane
