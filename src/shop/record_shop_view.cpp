/*
 * Assembles the shop's content from a backdrop, a stage and pluggable slot views, and decides
 * which are visible and where. A change of the ShopViewState leads to applyState, which builds the
 * current page if it still waits in a factory, sets visibility and ends in relayout. That takes
 * strips off the top and bottom for the bars and gives the page the rest. The state, backdrop and
 * stage must exist before the first applyState, which uses them without a check.
 */
#include "shop/record_shop_view.h"

#include "shop/cross_fade.h"
#include "shop/record_stage_view.h"
#include "shop/seasonal_backdrop_view.h"
#include "shop/shop_view_services.h"
#include "shop/transport_bar_view.h"
#include "ui_kit/painted_button.h"

#include <QEnterEvent>

namespace halvane {

namespace {

constexpr int kTopBarSide = 24;
constexpr int kTopBarTop = 16;
constexpr int kTopBarBottom = 12;
constexpr int kCaptionBottom = 2;
constexpr int kTransportTop = 4;
constexpr int kTransportBottom = 18;
// The now-playing page comes in over the stage on this spring.
constexpr Spring::Params kOpenPageSpring{0.36, 0.86};

// A missing view takes no height. A widget without a size hint reports -1, so its minimum height
// is used instead.
int heightOf(const QWidget* w)
{
    return w ? std::max(w->sizeHint().height(), w->minimumHeight()) : 0;
}

} // namespace

RecordShopView::RecordShopView(ShopViewServices& services, WidgetSettings& settings,
                               RecordShopSelectionState& selection, Actions actions, Timing timing, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_actions(std::move(actions))
{
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The shop keeps its light look whatever the system scheme.
    QPalette light = palette();
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Text, Qt::black);
    setPalette(light);

    m_state = std::make_unique<ShopViewState>(ShopViewState::Dependencies{services, settings, selection,
                                                                          timing.scheduler, timing.clock,
                                                                          timing.monotonic},
                                              this);
    m_backdrop = new SeasonalBackdropView(timing.scheduler, timing.clock, this);
    m_stage = new RecordStageView(*m_state, services, timing.scheduler,
                                  {.onStep = [this](int d, bool rapid) { if (m_actions.onStep) m_actions.onStep(d, rapid); },
                                   .onRapidStop = [this] { if (m_actions.onRapidStop) m_actions.onRapidStop(); }},
                                  this);
    connect(m_state.get(), &ShopViewState::changed, this, &RecordShopView::applyState);
    applyState();
}

RecordShopView::~RecordShopView() = default;

QWidget*& RecordShopView::slotRef(Slot slot)
{
    return m_slots[int(slot)];
}

QWidget* RecordShopView::builtSlotView(Slot slot) const
{
    return m_slots[int(slot)];
}

QWidget* RecordShopView::slotView(Slot slot)
{
    build(slot);
    return builtSlotView(slot);
}

void RecordShopView::setSlotView(Slot slot, QWidget* view)
{
    // Drops a waiting factory, which could otherwise fill the slot again after a null `view` has
    // emptied it.
    m_slotFactories[int(slot)] = {};
    place(slot, view);
    // applyState and relayout do not touch the empty-state slot, whose view is handed to the
    // stage, so it needs no pass.
    if (slot != Slot::stageEmptyState)
        applyState();
}

void RecordShopView::setSlotFactory(Slot slot, std::function<QWidget*()> make)
{
    place(slot, nullptr);
    m_slotFactories[int(slot)] = std::move(make);
    // Builds the new page at once if it is the one on screen. applyState builds only the two page
    // slots; a factory in another slot runs through slotView().
    applyState();
}

void RecordShopView::build(Slot slot)
{
    std::function<QWidget*()>& make = m_slotFactories[int(slot)];
    // The factory is emptied before it runs, so it runs once even if building the view leads back
    // here. If it returns null, the slot stays empty and is not tried again.
    if (make && !builtSlotView(slot))
        place(slot, std::exchange(make, {})());
}

void RecordShopView::place(Slot slot, QWidget* view)
{
    // The stage receives this view; the slot only records the pointer, so nothing is deleted here.
    if (slot == Slot::stageEmptyState) {
        m_stage->setEmptyStateView(view);
        slotRef(slot) = view;
        return;
    }
    QWidget*& current = slotRef(slot);
    // The old view is deleted immediately, so a slot must not be refilled from one of that view's
    // own event handlers, nor with the view it already holds.
    delete current;
    current = view;
    // A view parented to a shop already on screen stays hidden until it is shown, so applyState
    // builds pages before it sets visibility.
    if (view)
        view->setParent(this);
}

// Looks only at views already built, so asking never runs a factory.
bool RecordShopView::showsShell() const
{
    const auto shown = [this](Slot slot) {
        const QWidget* view = builtSlotView(slot);
        return view && view->isVisible();
    };
    if (!isVisible() || !m_backdrop->isVisible())
        return false;
    if (!m_state->showsTopBar())
        return m_stage->isVisible() && shown(Slot::stageEmptyState);
    if (!shown(Slot::topBar))
        return false;
    if (m_state->page() != ShopViewState::Page::stage)
        return true;
    // The transport bar counts once its buttons are there (it has none
    // before a record is centred).
    const auto* transport = qobject_cast<const TransportBarView*>(builtSlotView(Slot::transportBar));
    return shown(Slot::stageCaption) && shown(Slot::transportBar)
           && (!transport || transport->button(TransportBarView::Button::playPause).isVisible());
}

void RecordShopView::showEvent(QShowEvent* event)
{
    // Show events come again whenever a hidden shop returns, so appear() can run more than once.
    QWidget::showEvent(event);
    m_state->appear();
}

void RecordShopView::enterEvent(QEnterEvent* event)
{
    m_state->setWindowHovered(true);
    QWidget::enterEvent(event);
}

void RecordShopView::leaveEvent(QEvent* event)
{
    m_state->setWindowHovered(false);
    QWidget::leaveEvent(event);
}

void RecordShopView::resizeEvent(QResizeEvent* event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void RecordShopView::applyState()
{
    m_backdrop->setTheme(m_state->backdropTheme(), m_state->backdropAccentHex());
    const ShopViewState::Page page = m_state->page();
    if (page == ShopViewState::Page::genreGrid)
        build(Slot::genreGrid);
    if (page == ShopViewState::Page::nowPlaying)
        build(Slot::nowPlayingPage);
    QWidget* nowPlaying = builtSlotView(Slot::nowPlayingPage);
    // m_shownPage still holds the previous page here, so it may be updated only after this test.
    // It is empty on the first pass, so a shop that starts on the now-playing page does not fade.
    if (nowPlaying && page == ShopViewState::Page::nowPlaying && m_shownPage == ShopViewState::Page::stage)
        fadeInNowPlaying(nowPlaying);
    m_shownPage = page;
    const auto show = [](QWidget* w, bool visible) {
        // isVisibleTo() ignores whether the shop itself is on screen; isVisible() would be false
        // for every view while the shop is hidden.
        if (w && w->isVisibleTo(w->parentWidget()) != visible)
            w->setVisible(visible);
    };
    m_stage->setVisible(page == ShopViewState::Page::stage);
    show(builtSlotView(Slot::topBar), m_state->showsTopBar());
    show(builtSlotView(Slot::genreGrid), page == ShopViewState::Page::genreGrid);
    show(builtSlotView(Slot::nowPlayingPage), page == ShopViewState::Page::nowPlaying);
    show(builtSlotView(Slot::stageCaption), m_state->showsStageCaption());
    show(builtSlotView(Slot::transportBar), m_state->showsTransportBar());
    show(builtSlotView(Slot::importOverlay), m_state->showsImportOverlay());
    relayout();
}

void RecordShopView::fadeInNowPlaying(QWidget* page)
{
    // The QPointer clears itself when a replaced page takes its fade with it; the next opening
    // then makes a new one.
    if (!m_openFade || m_openFade->parent() != page)
        m_openFade = new CrossFade(page);
    m_openFade->begin(kOpenPageSpring, m_stage);
}

void RecordShopView::relayout()
{
    const QRect all = rect();
    m_backdrop->setGeometry(all);
    m_backdrop->lower();

    // Example at 960 x 620 with bars 40 (top), 60 (transport) and 30 (caption) high: top = 16 + 40
    // + 12 = 68, the transport bar starts at 620 - 78 = 542, the caption at 542 - 4 - 32 = 506,
    // and the page gets 506 - 68 = 438.
    int top = 0;
    if (QWidget* bar = builtSlotView(Slot::topBar); bar && m_state->showsTopBar()) {
        const int h = heightOf(bar);
        bar->setGeometry(kTopBarSide, kTopBarTop, width() - 2 * kTopBarSide, h);
        top = kTopBarTop + h + kTopBarBottom;
    }
    // Works upwards from the lower edge, so the transport bar must be placed before the caption
    // above it.
    int bottom = height();
    if (QWidget* transport = builtSlotView(Slot::transportBar); transport && m_state->showsTransportBar()) {
        const int h = heightOf(transport);
        const int w = std::min(width(), std::max(transport->sizeHint().width(), transport->minimumWidth()));
        bottom -= kTransportBottom + h;
        transport->setGeometry((width() - w) / 2, bottom, w, h);
        bottom -= kTransportTop;
    }
    if (QWidget* caption = builtSlotView(Slot::stageCaption); caption && m_state->showsStageCaption()) {
        const int h = heightOf(caption);
        bottom -= kCaptionBottom + h;
        caption->setGeometry(0, bottom, width(), h);
    }
    const QRect pageArea(0, top, width(), std::max(0, bottom - top));
    m_stage->setGeometry(pageArea);
    // Hidden pages are sized too, so a page already has its geometry when it is shown.
    for (Slot page : {Slot::genreGrid, Slot::nowPlayingPage}) {
        if (QWidget* view = builtSlotView(page))
            view->setGeometry(pageArea);
    }
    // Raised on each pass because a view put into a slot later would otherwise be stacked above
    // the overlay.
    if (QWidget* overlay = builtSlotView(Slot::importOverlay)) {
        overlay->setGeometry(all);
        overlay->raise();
    }
}

} // namespace halvane
