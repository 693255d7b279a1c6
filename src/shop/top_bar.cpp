/*
 * Lays out and paints the shop's header: a back pill or the brand at the left, two tabs in the
 * middle, tool buttons and the search field at the right. Clicks write to the shop state, the
 * store or the settings, and refresh() derives visibility, tooltips and geometry from them again.
 * The bar itself paints the texts, the tab bar and the spinner; the buttons are child widgets
 * drawn through callbacks that read the state at paint time. Store and settings signals call
 * refresh() by themselves, but code that changes the shop state has to call it.
 */
#include "shop/top_bar.h"

#include "library/record_library_store.h"
#include "library/widget_settings.h"
#include "shop/shop_page_state.h"
#include "shop/shop_palette.h"
#include "shop/source_popover.h"
#include "ui_kit/banded_paint.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/popover.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QTimerEvent>

namespace halvane {

namespace {

constexpr int kSpinnerFrameMs = 83;   // twelve spokes a second
constexpr double kTabSpring[] = {0.28, 0.84};
constexpr double kSearchSeconds = 0.18;
constexpr double kHeaderSpacing = 10;
constexpr double kTabPadX = 22;
constexpr double kTabPadY = 6.5;
constexpr double kTabBarPad = 3.5;
constexpr double kTabSpacing = 2;
constexpr double kPillPadX = 12;
constexpr double kPillPadY = 6.5;
constexpr double kBrandIconSide = 24;
const QString kBrandName = QStringLiteral("Halvane");
const QString kBrandTagline = QStringLiteral("私人歌单播放器");
// Device rows of the tab bar filled at a time (its shadow included).
constexpr int kTabBarBandRows = 8;

QFont medium(double size) { return namedFont(QStringLiteral("STHeitiSC-Medium"), size); }
QFont light(double size) { return namedFont(QStringLiteral("STHeitiSC-Light"), size); }
QFont pillFont() { return medium(12.5); }
QFont brandNameFont() { return uiFont(14.5, QFont::Bold); }
QFont brandTaglineFont() { return light(12); }
// The gap between the brand's name and its tagline.
constexpr double kBrandNameGap = 7;

// The square white label of the toolbar buttons.
void paintToolbarLabel(QPainter& painter, const QRectF& rect, const QString& symbol, PaintedButton::State state)
{
    ShadowCache::shared().drawShadow(painter, rect, 10, ShopPalette::ink(0.04), 5, {0, 2});
    painter.fillPath(continuousRoundedRect(rect, 10), ShopPalette::white(state.pressed ? 0.7 : 0.84));
    strokeInside(painter, rect, 10, QPen(ShopPalette::ink(0.07), 0.8));
    drawSymbol(painter, symbol, rect.center(), 13, QFont::DemiBold, ShopPalette::toolbarSymbol());
}

// The search field's capsule with its magnifier, faded in and out.
class SearchCapsule final : public QWidget {
public:
    SearchCapsule(QWidget* parent, std::function<double()> presence) : QWidget(parent), m_presence(std::move(presence))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Fades the capsule and its magnifier only; the line edit and the clear button are child
        // widgets and paint themselves. The clamp keeps the animated value within the range an
        // opacity may have.
        p.setOpacity(std::clamp(m_presence(), 0.0, 1.0));
        const QRectF r = rect();
        p.fillPath(capsulePath(r), ShopPalette::white(0.92));
        p.strokePath(capsulePath(strokeInsideRect(r, 0.8)), QPen(ShopPalette::ink(0.09), 0.8));
        drawSymbol(p, Symbol::Magnifyingglass, QPointF(10 + 6, r.center().y()), 11.5, QFont::Medium,
                   ShopPalette::secondary());
    }

private:
    std::function<double()> m_presence;
};

} // namespace

// The services are copied to the heap because the popover is built from them at its first opening,
// long after the constructor's argument may be gone.
TopBar::TopBar(const SourcePopoverServices& services, QImage appIcon, QWidget* parent)
    : QWidget(parent),
      m_store(services.store),
      m_settings(services.settings),
      m_state(services.state),
      m_navigation(services.store, services.state),
      m_appIcon(std::move(appIcon)),
      m_popoverServices(std::make_unique<SourcePopoverServices>(services))
{
    setFixedHeight(kHeight);
    m_backButton = new PaintedButton(this);
    m_backButton->setHitShape(PaintedButton::HitShape::Capsule);
    m_backButton->setPainter([this](QPainter& p, const QRectF& r, PaintedButton::State s) {
        ShadowCache::shared().drawShadow(p, r, r.height() / 2, ShopPalette::ink(0.05), 6, {0, 2});
        p.fillPath(capsulePath(r), ShopPalette::white(s.pressed ? 0.7 : 0.88));
        p.strokePath(capsulePath(strokeInsideRect(r, 0.8)), QPen(ShopPalette::ink(0.08), 0.8));
        const bool nowPlaying = headerState() == TopBarModel::HeaderState::nowPlaying;
        const QString title = nowPlaying ? TopBarModel::kNowPlayingBackTitle : TopBarModel::kShelfBackTitle;
        drawSymbol(p, Symbol::ChevronLeft, QPointF(r.left() + kPillPadX + 4, r.center().y()), 11, QFont::Bold,
                   ShopPalette::ink());
        p.setFont(pillFont());
        p.setPen(ShopPalette::ink());
        // The offset is the left padding, 8 for the chevron and a gap of 5. layoutHeader() adds up
        // the same numbers for the pill's width, so change both together or the title will no
        // longer fit.
        p.drawText(r.adjusted(kPillPadX + 8 + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
    });
    connect(m_backButton, &PaintedButton::clicked, this, &TopBar::goBack);
    buildTabs();
    buildSearchField();
    // Made without a tooltip, since its text depends on the current theme; refresh() sets it.
    m_themeButton = makeToolbarButton({});
    m_themeButton->setPainter([this](QPainter& p, const QRectF& r, PaintedButton::State s) {
        paintToolbarLabel(p, r, TopBarModel::themeSymbol(m_settings.shopThemeRaw()), s);
    });
    connect(m_themeButton, &PaintedButton::clicked, this, &TopBar::cycleTheme);
    m_settingsButton = makeToolbarButton(TopBarModel::kSettingsTooltip);
    m_settingsButton->setPainter([](QPainter& p, const QRectF& r, PaintedButton::State s) {
        paintToolbarLabel(p, r, QStringLiteral("line.3.horizontal"), s);
    });
    // The click only flips the flag. refresh() reaches followPopoverFlag(), which opens or closes
    // the popover to match, so other code can drive it through the same flag.
    connect(m_settingsButton, &PaintedButton::clicked, this,
            [this] { m_state.setShowFilterPopover(!m_state.showFilterPopover()); refresh(); });
    m_collapseButton = makeToolbarButton(TopBarModel::kCollapseTooltip);
    m_collapseButton->setPainter([](QPainter& p, const QRectF& r, PaintedButton::State s) {
        paintToolbarLabel(p, r, QStringLiteral("pip.enter"), s);
    });
    connect(m_collapseButton, &PaintedButton::clicked, this, &TopBar::collapseRequested);

    m_pillX.setOnChange([this] { update(); });
    // The value keeps the field visible while it fades out, until it falls to 0.01. The target
    // makes it visible at the start of a fade-in, when the value is still 0.
    m_searchShown.setOnChange([this] {
        m_searchField->setVisible(m_searchShown.value() > 0.01 || m_searchShown.target() > 0);
        m_searchField->update();
    });
    for (auto signal : {&RecordLibraryStore::isSyncingChanged, &RecordLibraryStore::syncProgressTextChanged,
                        &RecordLibraryStore::syncFailedChanged, &RecordLibraryStore::searchQueryChanged})
        connect(&m_store, signal, this, &TopBar::refresh);
    connect(&m_settings, &WidgetSettings::shopThemeRawChanged, this, &TopBar::refresh);
    connect(&m_settings, &WidgetSettings::showSeasonalThemeShortcutChanged, this, &TopBar::refresh);
    // Last, because refresh() touches the buttons made above and gives them their first visibility
    // and geometry.
    refresh();
}

// The binding is cleared first, so a popover closing as it is deleted cannot write to the shop
// state through it. Deleting it here, and not leaving it to QObject's child cleanup, also means
// that it goes while this object's members still exist.
TopBar::~TopBar()
{
    if (m_popover)
        m_popover->setBinding({});
    delete m_popover;
}

PaintedButton* TopBar::makeToolbarButton(const QString& tooltip)
{
    auto* button = new PaintedButton(this);
    button->setFixedSize(kToolbarButtonSide, kToolbarButtonSide);
    button->setToolTipText(tooltip);
    return button;
}

void TopBar::buildTabs()
{
    for (const ShopMainTab tab : {ShopMainTab::all, ShopMainTab::genres}) {
        auto* button = new PaintedButton(this);
        button->setHitShape(PaintedButton::HitShape::Capsule);
        // Draws the label alone. The white pill behind the selected tab belongs to paintTabBar(),
        // because it has to slide from one button to the other.
        button->setPainter([this, tab](QPainter& p, const QRectF& r, PaintedButton::State) {
            const bool selected = m_state.activeTab() == tab;
            p.setFont(selected ? medium(13) : light(13));
            p.setPen(selected ? ShopPalette::ink() : ShopPalette::secondary());
            p.drawText(r, Qt::AlignCenter, rawValue(tab));
        });
        connect(button, &PaintedButton::clicked, this, [this, tab] {
            m_navigation.tabButtonAction(tab);
            refresh();
        });
        // The same index rule as in tabButton(): `all` is 0 and `genres` is 1. A third tab would
        // need a larger array and a new rule in both places.
        m_tabs[tab == ShopMainTab::all ? 0 : 1] = button;
    }
}

void TopBar::buildSearchField()
{
    m_searchButton = makeToolbarButton(TopBarModel::kSearchTooltip);
    m_searchButton->setPainter([](QPainter& p, const QRectF& r, PaintedButton::State s) {
        paintToolbarLabel(p, r, QStringLiteral("magnifyingglass"), s);
    });
    connect(m_searchButton, &PaintedButton::clicked, this, [this] {
        m_state.setSearchExpanded(true);
        refresh();
    });

    // The capsule asks for the animation's value at each paint, so the change callback in the
    // constructor needs no more than an update() to show the next step of the fade.
    m_searchField = new SearchCapsule(this, [this] { return m_searchShown.value(); });
    m_clearButton = new PaintedButton(m_searchField);
    m_clearButton->setHitShape(PaintedButton::HitShape::Circle);
    m_clearButton->setFixedSize(16, 16);
    m_clearButton->setPainter([](QPainter& p, const QRectF& r, PaintedButton::State) {
        drawSymbol(p, Symbol::XmarkCircleFill, r.center(), 12, QFont::Normal, ShopPalette::muted());
    });
    connect(m_clearButton, &PaintedButton::clicked, this, &TopBar::clearSearch);
    m_searchField->hide();
}

QLineEdit* TopBar::ensureSearchEdit()
{
    // Made when the field first opens: the first frame does not show it, and
    // a line edit lays out its text and builds its style sheet as it is made.
    if (m_searchEdit)
        return m_searchEdit;
    m_searchEdit = new QLineEdit(m_searchField);
    m_searchEdit->setFrame(false);
    m_searchEdit->setPlaceholderText(TopBarModel::kSearchPlaceholder);
    m_searchEdit->setFont(light(12));
    m_searchEdit->setFixedWidth(kSearchTextWidth);
    m_searchEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_searchEdit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #0F172A; }"));
    m_searchEdit->setText(m_store.searchQuery());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_searchEdit->show();
    // textEdited is emitted for the user's typing but not for setText(), so copying the store's
    // query into the field, here or in refresh(), does not write it back to the store.
    connect(m_searchEdit, &QLineEdit::textEdited, this, [this](const QString& text) { m_store.setSearchQuery(text); });
    return m_searchEdit;
}

void TopBar::buildPopover()
{
    // Built when it first opens: the first frame does not show it.
    m_popover = new Popover(this);
    m_popover->setContentMargin(0);
    m_popoverContent = new SourcePopover(*m_popoverServices);
    m_popover->setContent(m_popoverContent);
    // Clears the flag when the popover closes by itself; left set, it would make the next
    // refresh() open the popover again. When the closing came from the flag, it is already false
    // and nothing is written.
    m_popover->setBinding([this](bool open) {
        if (!open && m_state.showFilterPopover())
            m_state.setShowFilterPopover(false);
    });
    // A change while the popover is closed needs nothing here, since followPopoverFlag() rebuilds
    // the content before each opening.
    connect(m_popoverContent, &SourcePopover::contentChanged, this, [this] {
        if (m_popover && m_popover->isVisible())
            m_popover->showFor(m_settingsButton);
    });
}

void TopBar::clearSearch()
{
    // The store rebuilds its records on every query assignment.
    m_store.setSearchQuery(QString());
    // The flag is reset along with the query because visibility() takes both into account.
    m_state.setSearchExpanded(false);
    refresh();
}

void TopBar::cycleTheme()
{
    // No refresh() here: the theme's change signal, connected in the constructor, brings it.
    m_settings.setShopTheme(TopBarModel::nextTheme(m_settings.shopThemeRaw()));
}

// Undoes one layer per click. From the now-playing page it only clears that page's flag and does
// not ask the navigation to leave a shelf detail, which takes a click of its own.
void TopBar::goBack()
{
    if (headerState() == TopBarModel::HeaderState::nowPlaying)
        m_state.setShowingNowPlaying(false);
    else
        m_navigation.leaveShelfDetail();
    refresh();
}

TopBarModel::HeaderState TopBar::headerState() const
{
    const auto artist = m_state.viewingArtistDetail();
    return TopBarModel::headerState({m_state.isShowingNowPlaying(), m_state.activeTab(), m_state.viewingGenreDetail(),
                                     artist ? std::optional<QString>(artist->name) : std::nullopt});
}

// Gathered anew at each call and not cached, so refresh(), the layout and the painting follow the
// same rules and cannot work from an outdated copy.
TopBarModel::Visibility TopBar::visibility() const
{
    return TopBarModel::visibility({headerState(), m_state.isSearchExpanded(), m_store.searchQuery().isEmpty(),
                                    m_settings.showSeasonalThemeShortcut(), m_store.isSyncing(),
                                    m_store.syncFailed()});
}

QString TopBar::headerText() const
{
    const auto artist = m_state.viewingArtistDetail();
    const std::optional<QString> name = artist ? std::optional<QString>(artist->name) : std::nullopt;
    switch (headerState()) {
    case TopBarModel::HeaderState::nowPlaying:
        return TopBarModel::captionText(m_state.viewingGenreDetail(), name);
    case TopBarModel::HeaderState::shelfDetail:
        return TopBarModel::shelfTitle(m_state.viewingGenreDetail(), name);
    case TopBarModel::HeaderState::brand:
        // The brand has no caption text; paintBrand() draws its name and tagline.
        return {};
    }
    return {};
}

PaintedButton* TopBar::tabButton(ShopMainTab tab) const
{
    return m_tabs[tab == ShopMainTab::all ? 0 : 1];
}

bool TopBar::seasonal() const
{
    return TopBarModel::isSeasonal(m_settings.shopThemeRaw());
}

void TopBar::refresh()
{
    const TopBarModel::Visibility shown = visibility();
    m_backButton->setVisible(headerState() != TopBarModel::HeaderState::brand);
    for (PaintedButton* tab : m_tabs) {
        tab->setVisible(shown.tabs);
        tab->update();
    }
    m_searchButton->setVisible(shown.searchButton);
    // Compared with the animation's target, not its current value, so a refresh in the middle of a
    // fade does not start it again.
    if (shown.searchField != (m_searchShown.target() > 0)) {
        if (shown.searchField) {
            ensureSearchEdit();
            m_searchField->show();
        }
        m_searchShown.animateTo(shown.searchField ? 1 : 0, EaseCurve::easeOut(kSearchSeconds));
    }
    // Set only when it differs: setText() moves the cursor to the end, and each typed letter comes
    // back here through the store's signal. While the user edits in the middle of the text the two
    // are equal and the cursor stays.
    if (m_searchEdit && m_searchEdit->text() != m_store.searchQuery())
        m_searchEdit->setText(m_store.searchQuery());
    m_themeButton->setVisible(shown.themeButton);
    m_themeButton->setToolTipText(TopBarModel::themeTooltip(m_settings.shopThemeRaw()));
    m_themeButton->update();
    updateSpinner();
    followPopoverFlag();
    // Follows the visibility changes above, because layoutToolbar() gives no room to hidden
    // buttons and closes the gap they would leave.
    relayout();
    update();
}

void TopBar::followPopoverFlag()
{
    // The popover needs a visible bar to open from. If the flag is set while the bar is hidden,
    // nothing is built, and the flag waits for a refresh() made once the bar is visible.
    const bool wanted = m_state.showFilterPopover();
    if (wanted && !m_popover && isVisible())
        buildPopover();
    if (!m_popover)
        return;
    if (wanted && !m_popover->isVisible() && isVisible()) {
        m_popoverContent->rebuild();
        m_popover->showFor(m_settingsButton);
    } else if (!wanted && m_popover->isVisible()) {
        m_popover->hide();
    }
}

void TopBar::updateSpinner()
{
    // The timer's id doubles as the running flag, with 0 for stopped. Repeated refreshes during a
    // sync therefore neither start a second timer nor disturb the rhythm of the first, and a
    // refresh while the bar is hidden stops it.
    const bool spinning = visibility().syncSpinner && isVisible();
    if (spinning && !m_spinnerTimer)
        m_spinnerTimer = startTimer(kSpinnerFrameMs);
    else if (!spinning && m_spinnerTimer) {
        killTimer(m_spinnerTimer);
        m_spinnerTimer = 0;
    }
}

void TopBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_spinnerTimer)
        return QWidget::timerEvent(event);
    // Wraps from 11 to 0, one step for each spoke; twelve frames of 83 ms make a turn of 996 ms.
    m_spinnerStep = (m_spinnerStep + 1) % 12;
    update();
}

void TopBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Besides placing the children, these calls set m_headerTextX and m_tabBarRect, which the painting
// and statusRect() read. A change that moves the pill or the tabs must pass through here before
// the next paint.
void TopBar::relayout()
{
    layoutHeader();
    layoutTabs();
    layoutToolbar();
}

void TopBar::layoutHeader()
{
    const QFontMetricsF metrics(pillFont());
    const bool nowPlaying = headerState() == TopBarModel::HeaderState::nowPlaying;
    const QString title = nowPlaying ? TopBarModel::kNowPlayingBackTitle : TopBarModel::kShelfBackTitle;
    const double w = 2 * kPillPadX + 8 + 5 + metrics.horizontalAdvance(title);
    const double h = metrics.height() + 2 * kPillPadY;
    m_backButton->setGeometry(QRectF(0, (height() - h) / 2, w, h).toAlignedRect());
    // QRect::right() is the last column inside the rectangle, one less than left + width, hence
    // the + 1 to reach the pill's edge.
    m_headerTextX = m_backButton->geometry().right() + 1 + kHeaderSpacing;
}

double TopBar::tabWidth(ShopMainTab tab) const
{
    // Measured in the medium font of the selected state for both tabs, so a tab keeps its width
    // when its label changes to the light font.
    return QFontMetricsF(medium(13)).horizontalAdvance(rawValue(tab)) + 2 * kTabPadX;
}

void TopBar::layoutTabs()
{
    const double tabH = QFontMetricsF(medium(13)).height() + 2 * kTabPadY;
    // With labels 26 wide each tab takes 70, and the total is 70 + 2 + 70 + 7 = 149. In a bar 900
    // wide the background starts at 375.5 and the first tab at 379, before rounding to whole
    // points.
    const double total = tabWidth(ShopMainTab::all) + kTabSpacing + tabWidth(ShopMainTab::genres) + 2 * kTabBarPad;
    m_tabBarRect = QRectF((width() - total) / 2, (height() - tabH - 2 * kTabBarPad) / 2, total, tabH + 2 * kTabBarPad);
    double x = m_tabBarRect.left() + kTabBarPad;
    for (const ShopMainTab tab : {ShopMainTab::all, ShopMainTab::genres}) {
        tabButton(tab)->setGeometry(QRectF(x, m_tabBarRect.top() + kTabBarPad, tabWidth(tab), tabH).toAlignedRect());
        x += tabWidth(tab) + kTabSpacing;
    }
    // A tab change springs the white pill over; a resize moves it at once.
    const ShopMainTab active = m_state.activeTab();
    // Read back from the geometry just set, so the pill comes to rest on the button's rounded
    // position and not on the fractional one.
    const double selectedX = tabButton(active)->geometry().x();
    if (m_pillTab == active || !m_pillTab)
        m_pillX.setImmediately(selectedX);
    else if (m_pillX.target() != selectedX)
        m_pillX.animateTo(selectedX, Spring::Params{kTabSpring[0], kTabSpring[1]});
    m_pillTab = active;
}

void TopBar::layoutToolbar()
{
    // The right edge of the space still free. Each placed widget moves it left by its width and a
    // gap, so the order of the calls is the order on screen from the right.
    double right = width();
    // isVisibleTo() answers as if the bar itself were shown, so the layout also works before the
    // window opens. The search field is let through even when hidden, because its visibility
    // follows the fade animation.
    const auto place = [&](QWidget* widget, int w, int h) {
        if (!widget->isVisibleTo(this) && widget != m_searchField)
            return;
        right -= w;
        widget->setGeometry(int(right), (height() - h) / 2, w, h);
        right -= kToolbarSpacing;
    };
    const int side = kToolbarButtonSide;
    place(m_collapseButton, side, side);
    place(m_settingsButton, side, side);
    place(m_themeButton, side, side);
    if (m_searchButton->isVisibleTo(this))
        place(m_searchButton, side, side);
    else if (visibility().searchField) {
        const int fieldH = int(std::ceil(QFontMetricsF(light(12)).height() + 13));
        // Inset, magnifier and gap to the left of the text, then gap, clear button and inset to
        // the right: 60 more than the text. The positions of the edit and the clear button below,
        // and of the magnifier in SearchCapsule, use the same parts.
        const int fieldW = 10 + 12 + 6 + kSearchTextWidth + 6 + 16 + 10;
        place(m_searchField, fieldW, fieldH);
        ensureSearchEdit()->setGeometry(10 + 12 + 6, 0, kSearchTextWidth, fieldH);
        m_clearButton->move(fieldW - 10 - 16, (fieldH - 16) / 2);
    }
}

void TopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHeader(painter);
    // In bands: a capsule's rounded ends make many edge pieces, and a fill
    // of many goes to Qt's thread pool, which the frame then waits for.
    if (visibility().tabs)
        paintInBands(painter, m_tabBarRect.toAlignedRect().adjusted(-16, -16, 16, 16), kTabBarBandRows,
                     [&] { paintTabBar(painter); });
}

bool TopBar::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QRectF line = statusRect();
    const QString status = statusText();
    // Shows the whole status only where it was elided, that is, when the text is wider than its
    // rectangle. An empty status has an empty rectangle, which contains no point. Elsewhere the
    // ignored event can go on to the parent widget.
    if (line.contains(help->pos()) && QFontMetricsF(statusFont()).horizontalAdvance(status) > line.width()) {
        QToolTip::showText(help->globalPos(), plainToolTip(status), this, line.toAlignedRect());
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void TopBar::paintTabBar(QPainter& painter)
{
    painter.fillPath(capsulePath(m_tabBarRect), ShopPalette::ink(0.055));
    const QRect selected = tabButton(m_state.activeTab())->geometry();
    // Only x is animated. The width and height are those of the newly active tab, so the pill
    // takes its new size at once and then slides.
    const QRectF pill(m_pillX.value(), selected.y(), selected.width(), selected.height());
    ShadowCache::shared().drawShadow(painter, pill, pill.height() / 2, ShopPalette::ink(0.08), 6, {0, 2});
    painter.fillPath(capsulePath(pill), ShopPalette::white());
}

void TopBar::paintHeader(QPainter& painter)
{
    const TopBarModel::HeaderState state = headerState();
    if (state == TopBarModel::HeaderState::brand)
        return paintBrand(painter);
    const bool nowPlaying = state == TopBarModel::HeaderState::nowPlaying;
    painter.setFont(medium(nowPlaying ? 12.5 : 13));
    painter.setPen(nowPlaying && seasonal() ? ShopPalette::white(0.68) : ShopPalette::secondary());
    // Ends one gap before the tab bar, but never falls below 40, so a narrow bar still leaves room
    // for a few letters.
    const double textW = std::max(m_tabBarRect.left() - kHeaderSpacing - m_headerTextX, 40.0);
    drawElidedText(painter, QRectF(m_headerTextX, 0, textW, height()), headerText(), Qt::ElideRight);
    const QString status = statusText();
    // A shelf detail shows its title alone; on the brand page the status is drawn by paintBrand().
    if (!nowPlaying || status.isEmpty())
        return;
    painter.setFont(statusFont());
    painter.setPen(ShopPalette::accentText());
    drawElidedText(painter, statusRect(), status, Qt::ElideRight);
}

void TopBar::paintBrand(QPainter& painter)
{
    const QRectF icon(0, (height() - kBrandIconSide) / 2, kBrandIconSide, kBrandIconSide);
    ShadowCache::shared().drawShadow(painter, icon, 6, ShopPalette::accent(0.25), 5, {0, 2});
    // Without an image the shadow and the space remain, so the name does not shift and
    // statusRect() still holds.
    if (!m_appIcon.isNull())
        painter.drawImage(icon, m_appIcon);
    const QFont nameFont = brandNameFont();
    const QFont taglineFont = brandTaglineFont();
    // One baseline for both texts, taken from the larger font, so the smaller tagline does not
    // float. A bar 40 high and an ascent of 14 give 20 + 7 - 1 = 26.
    const double baseline = height() / 2 + QFontMetricsF(nameFont).ascent() / 2 - 1;
    double x = icon.right() + kHeaderSpacing;
    painter.setFont(nameFont);
    painter.setPen(seasonal() ? ShopPalette::white() : ShopPalette::ink());
    painter.drawText(QPointF(x, baseline), kBrandName);
    x += QFontMetricsF(nameFont).horizontalAdvance(kBrandName) + kBrandNameGap;
    painter.setFont(taglineFont);
    painter.setPen(seasonal() ? ShopPalette::white(0.72) : ShopPalette::secondary());
    painter.drawText(QPointF(x, baseline), kBrandTagline);
    const QString status = statusText();
    if (status.isEmpty())
        return;
    const QRectF rect = statusRect();
    if (visibility().syncSpinner)
        paintSpinner(painter, QPointF(rect.left() - 12, height() / 2.0));
    painter.setFont(statusFont());
    painter.setPen(ShopPalette::secondary());
    drawElidedText(painter, rect, status, Qt::ElideRight);
}

// Also used by event() to measure the text, so the tooltip's test agrees with what was painted.
QFont TopBar::statusFont() const
{
    return headerState() == TopBarModel::HeaderState::nowPlaying ? medium(12) : light(11.5);
}

QString TopBar::statusText() const
{
    const TopBarModel::Visibility shown = visibility();
    // Progress and failure share one text in the store; the two flags decide only whether it is
    // shown.
    return shown.syncText || shown.failureText ? m_store.syncProgressText() : QString();
}

QRectF TopBar::statusRect() const
{
    if (statusText().isEmpty())
        return {};
    if (headerState() == TopBarModel::HeaderState::nowPlaying) {
        // After the caption, up to the first toolbar button (the page shows no tabs).
        const double x = m_headerTextX + QFontMetricsF(medium(12.5)).horizontalAdvance(headerText()) + 2 * kHeaderSpacing;
        double right = width();
        // Finds the left edge of the leftmost control shown. Checking each one matters because the
        // search button, the field and the theme button come and go; with none visible the limit
        // stays at the bar's width.
        for (const QWidget* control : {static_cast<QWidget*>(m_searchButton), m_searchField,
                                       static_cast<QWidget*>(m_themeButton), static_cast<QWidget*>(m_settingsButton),
                                       static_cast<QWidget*>(m_collapseButton)}) {
            if (control->isVisibleTo(this))
                right = std::min(right, double(control->geometry().left()));
        }
        return {x, 0, std::max(right - kHeaderSpacing - x, 40.0), double(height())};
    }
    // Follows the same steps as paintBrand(). The last 18 make room for the spinner, whose centre
    // is 12 left of the text and whose spokes reach 6 further.
    const double x = kBrandIconSide + kHeaderSpacing + QFontMetricsF(brandNameFont()).horizontalAdvance(kBrandName)
        + kBrandNameGap + QFontMetricsF(brandTaglineFont()).horizontalAdvance(kBrandTagline) + kHeaderSpacing + 18;
    const double textW = std::max(m_tabBarRect.left() - kHeaderSpacing - x, 40.0);
    return {x, 0, textW, double(height())};
}

void TopBar::paintSpinner(QPainter& painter, QPointF centre)
{
    // The platform's small spinner at 0.6 scale: twelve fading spokes.
    painter.save();
    painter.translate(centre);
    for (int i = 0; i < 12; ++i) {
        // Counts how many steps ago a spoke was the leading one; adding 12 keeps the remainder
        // from going negative. At step 3, spoke 3 has age 0 and is opaque, spoke 2 has age 1 and
        // alpha 12/13, and spoke 4 has age 11 and alpha 2/13. Dividing by 13 keeps the oldest
        // spoke faintly visible.
        const int age = (m_spinnerStep - i + 12) % 12;
        QPen pen(ShopPalette::secondary(1.0 - age / 13.0), 1.4, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -3), QPointF(0, -6));
        painter.rotate(30);
    }
    painter.restore();
}

} // namespace halvane
