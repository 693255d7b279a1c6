/*
 * Shows the lyrics or the album's tracks under a two-tab bar, with a painted placeholder when the
 * chosen tab has nothing to list. refresh() pulls the state, settles on one of four contents,
 * fills and shows the matching child, and repaints the bar and placeholder only if their look
 * changed. Painting and hit testing both go through tabRect(), which reads the selected tab
 * straight from the shared state. A click only writes that state; the children follow at the next
 * refresh().
 */
#include "shop/now_playing_tabs_view.h"

#include "library/widget_settings.h"
#include "model/lyric_timing.h"
#include "shop/album_track_rows_view.h"
#include "shop/cross_fade.h"
#include "shop/lyric_list_view.h"
#include "shop/now_playing_rules.h"
#include "shop/shop_palette.h"
#include "shop/shop_playback_readers.h"
#include "shop/shop_transport_services.h"
#include "shop/shop_view_services.h"
#include "shop/shop_view_state.h"
#include "shop/transport_actions.h"
#include "shop/transport_rules.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/scroll_to_center.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace halvane {

namespace {

QFont tabFont(bool selected)
{
    return namedFont(selected ? QStringLiteral("STHeitiSC-Medium") : QStringLiteral("STHeitiSC-Light"), 12.5);
}

// Left-to-right order of the tabs, and what a tab index means throughout. The loops stop at 2 and
// paintTabBar() takes tab 1 as the last, so a further entry needs those changed too.
constexpr NowPlayingRightTab kTabs[] = {NowPlayingRightTab::lyrics, NowPlayingRightTab::tracks};

} // namespace

NowPlayingTabsView::NowPlayingTabsView(const ShopStageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_lyrics(new LyricListView(LyricListView::kPageStyle, this))
    , m_trackScroller(new QScrollArea(this))
    , m_rows(new AlbumTrackRowsView(context.scheduler, [this](int index) {
        // m_item is read at the click, not captured, so the row index applies to the record of the
        // latest refresh().
        if (m_item)
            m_context.actions.playAlbumTrack(*m_item, index);
    }))
    , m_tabFade(new CrossFade(this))
{
    connect(m_lyrics, &LyricListView::lineClicked, this, [this](int index) {
        const QList<LyricLine>& lines = m_lyrics->lines();
        // The index is checked against the lines the list holds now before one is used for its
        // time.
        if (index >= 0 && index < lines.size())
            m_context.actions.seek(lines.at(index).time);
    });
    m_trackScroller->setFrameShape(QFrame::NoFrame);
    m_trackScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_trackScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_trackScroller->setWidgetResizable(true);
    m_trackScroller->setStyleSheet(QStringLiteral("background: transparent;"));
    m_trackScroller->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of m_rows, which was created without a parent.
    m_trackScroller->setWidget(m_rows);
    // Has to follow setWidget(), which turns the widget's background filling on.
    m_rows->setAutoFillBackground(false);
    setMaximumHeight(kMaxHeight);
    // Comes last because it fills, shows and places the children created above.
    refresh();
}

QString NowPlayingTabsView::tabTitle(int tab) const
{
    if (kTabs[tab] == NowPlayingRightTab::tracks)
        return NowPlayingRules::tracksTabTitle(m_item ? int(m_item->tracks.size()) : 0);
    return rawValue(kTabs[tab]);
}

qreal NowPlayingTabsView::tabBarHeight() const
{
    // Measured with the selected font whichever tab is chosen, so the bar keeps its height and the
    // content below does not jump on a switch.
    return QFontMetricsF(tabFont(true)).height() + 2 * kTabPaddingY + 2 * kTabBarPadding;
}

// Walks the tabs from the left, since each one starts where the one before it ends. The selected
// tab is measured in its heavier font, so choosing another tab can change both widths and move the
// second tab. An index past the last tab gives an empty rectangle.
QRectF NowPlayingTabsView::tabRect(int tab) const
{
    qreal x = kTabBarPadding;
    for (int i = 0; i < 2; ++i) {
        const bool selected = kTabs[i] == m_context.state.nowPlayingTab();
        const qreal w = QFontMetricsF(tabFont(selected)).horizontalAdvance(tabTitle(i)) + 2 * kTabPaddingX;
        const QRectF r(x, kTabBarPadding, w, tabBarHeight() - 2 * kTabBarPadding);
        if (i == tab)
            return r;
        x += w + kTabSpacing;
    }
    return {};
}

void NowPlayingTabsView::refresh()
{
    const QList<RecordAlbumItem> items = m_context.view.filteredItems();
    // Only the filtered records are searched, so when the filter hides the playing one the page
    // falls back to the current item.
    m_item = NowPlayingRules::nowPlayingItem(items, m_context.view.playingAlbumId(), m_context.view.playingTrackId(),
                                             m_context.state.currentItem());
    m_seasonal = m_context.state.isSeasonalTheme();
    const PlaybackReadings readings = m_context.view.playbackReadings();
    const NowPlayingRightTab tab = m_context.state.nowPlayingTab();
    // m_shownTab is empty on the first refresh(), so the view appears without a fade. The fade
    // begins while the children still hold the old tab's content.
    if (m_shownTab && *m_shownTab != tab)
        m_tabFade->begin(EaseCurve::easeInOut(kTabFadeSeconds));
    m_shownTab = tab;
    const bool lyricsTab = tab == NowPlayingRightTab::lyrics;
    if (lyricsTab) {
        const QList<LyricLine> lines = m_context.transport.currentTrack().syncedLyrics;
        m_content = lines.isEmpty() ? Content::noLyrics : Content::lyrics;
        m_lyrics->setLines(lines);
        // Set after the lines it indexes. While no line is current yet, the first one is marked.
        m_lyrics->setCurrent(currentLyricIndex(lines, currentPlaybackTime(readings)).value_or(0));
        m_lyrics->setSeasonal(m_seasonal);
    } else {
        const bool hasTracks = m_item && !m_item->tracks.isEmpty();
        m_content = hasTracks ? Content::tracks : Content::noTracks;
        // Without tracks the rows keep their old content, which stays unseen because the scroller
        // is hidden below.
        if (hasTracks)
            m_rows->setContent(*m_item, m_context.view.playingTrackId(), isBackendPlaying(readings), m_seasonal,
                               TransportRules::equalizerStyle(m_context.settings.eqStyleRaw()));
    }
    m_lyrics->setVisible(m_content == Content::lyrics);
    m_trackScroller->setVisible(m_content == Content::tracks);
    placeChildren();
    // Forgetting the album when the list goes away makes it open afresh on the next switch to the
    // tracks tab.
    if (m_content != Content::tracks)
        m_trackListOpenFor.reset();
    // Needs the visibility and geometry set just above: it measures the viewport's height.
    openTrackList();
    // Holds what paintEvent() draws from: the track count is in it because it appears in a tab's
    // title and so changes that tab's width. Playback progress is left out, so a refresh() that
    // only moves the current lyric does not repaint the bar.
    const Look look{tab, m_item ? int(m_item->tracks.size()) : 0, m_content, m_seasonal};
    if (look != m_look) {
        m_look = look;
        update();
    }
}

// Sets the starting scroll position once per album and showing. Later calls for the same album
// return early, so refreshes during playback leave the user's scrolling alone. While the view is
// hidden nothing is recorded, and showEvent() does the work instead.
void NowPlayingTabsView::openTrackList()
{
    if (m_content != Content::tracks || !m_item || !isVisible() || m_trackListOpenFor == m_item->id)
        return;
    m_trackListOpenFor = m_item->id;
    QScrollBar& bar = *m_trackScroller->verticalScrollBar();
    const std::optional<int> playing = m_rows->playingRow();
    const QRect row = playing ? m_rows->rowRect(*playing) : QRect();
    // The list stays at its top when no row plays or the playing row already fits there whole.
    // QRect::bottom() is the last pixel row inside: a row from 250 with height 50 ends at 299 and
    // fits a viewport of 300, while one starting at 251 gets centred.
    if (row.isNull() || row.bottom() < m_trackScroller->viewport()->height())
        bar.setValue(0);
    else
        scrollToCenter(*m_trackScroller, row, false);
}

void NowPlayingTabsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    openTrackList();
}

void NowPlayingTabsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The next showing then positions the list again, even for the same album.
    m_trackListOpenFor.reset();
}

void NowPlayingTabsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void NowPlayingTabsView::placeChildren()
{
    // Rounded up so that the children never start inside the bar. paintPlaceholder() computes the
    // same top, and the two must stay equal for the placeholder to sit where the lists do.
    const int top = int(std::ceil(tabBarHeight())) + kColumnSpacing;
    // A view shorter than the bar gives the children a height of 0 rather than a negative one.
    const QRect area(0, top, width(), qMax(0, height() - top));
    m_lyrics->setGeometry(area);
    m_trackScroller->setGeometry(area);
}

void NowPlayingTabsView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintTabBar(p);
    paintPlaceholder(p);
}

void NowPlayingTabsView::paintTabBar(QPainter& p)
{
    const QRectF last = tabRect(1);
    // The bar has no width of its own: it ends one padding after the last tab and so follows the
    // titles.
    const QRectF bar(0, 0, last.right() + kTabBarPadding, tabBarHeight());
    p.fillPath(continuousRoundedRect(bar, kTabBarRadius), m_seasonal ? ShopPalette::white(0.08) : ShopPalette::ink(0.055));
    for (int i = 0; i < 2; ++i) {
        const bool selected = kTabs[i] == m_context.state.nowPlayingTab();
        const QRectF r = tabRect(i);
        if (selected) {
            ShadowCache::shared().drawShadow(p, r, kTabRadius, ShopPalette::black(0.08), 5, {0, 2});
            p.fillPath(continuousRoundedRect(r, kTabRadius), m_seasonal ? ShopPalette::white(0.16) : ShopPalette::white());
        }
        p.setFont(tabFont(selected));
        p.setPen(selected ? (m_seasonal ? ShopPalette::white() : ShopPalette::ink())
                          : (m_seasonal ? ShopPalette::white(0.68) : ShopPalette::secondary()));
        p.drawText(r, Qt::AlignCenter, tabTitle(i));
    }
}

void NowPlayingTabsView::paintPlaceholder(QPainter& p)
{
    const int top = int(std::ceil(tabBarHeight())) + kColumnSpacing;
    const QRectF area(0, top, width(), height() - top);
    const QColor secondary = m_seasonal ? ShopPalette::white(0.68) : ShopPalette::secondary();
    if (m_content == Content::noTracks) {
        p.setFont(namedFont(QStringLiteral("STHeitiSC-Light"), 14));
        p.setPen(secondary);
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("当前专辑暂无更多曲目"));
        return;
    }
    if (m_content != Content::noLyrics)
        return;
    const QFont heading = namedFont(QStringLiteral("STHeitiSC-Medium"), 18);
    const QFont hint = namedFont(QStringLiteral("STHeitiSC-Light"), 13);
    constexpr qreal kIcon = 26;
    constexpr qreal kSpacing = 10;
    // Icon, heading, hint and the two gaps are summed first so that the group can be centred as
    // one: a block of 100 in an area of 300 starts 100 below its top. `y` then steps down by the
    // same amounts, so a change to one part belongs in both places.
    const qreal block = kIcon + kSpacing + QFontMetricsF(heading).height() + kSpacing + QFontMetricsF(hint).height();
    qreal y = area.top() + (area.height() - block) / 2;
    QColor icon = secondary;
    // Scales the colour's own alpha instead of replacing it, so a translucent theme colour stays
    // proportionally fainter.
    icon.setAlphaF(icon.alphaF() * 0.65f);
    drawSymbol(p, QStringLiteral("waveform.and.mic"), QPointF(kIcon / 2, y + kIcon / 2), kIcon, QFont::Light, icon);
    y += kIcon + kSpacing;
    QColor headingColor = m_seasonal ? ShopPalette::white() : ShopPalette::ink();
    headingColor.setAlphaF(headingColor.alphaF() * 0.85f);
    p.setFont(heading);
    p.setPen(headingColor);
    p.drawText(QRectF(0, y, width(), QFontMetricsF(heading).height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("暂无同步歌词"));
    y += QFontMetricsF(heading).height() + kSpacing;
    p.setFont(hint);
    p.setPen(secondary);
    // The hint is kept to one line and cut at its end in a narrow column, as the block's height
    // allows for a single line.
    drawElidedText(p, QRectF(0, y, width(), QFontMetricsF(hint).height()),
                   QStringLiteral("静享此刻旋律，或切换至「专辑曲目」浏览同专辑歌曲。"), Qt::ElideRight);
}

void NowPlayingTabsView::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < 2; ++i) {
        // Uses the rectangles that were painted, so a release on the bar's padding or between the
        // tabs does nothing.
        if (tabRect(i).contains(event->position())) {
            m_context.state.setNowPlayingTab(kTabs[i]);
            return;
        }
    }
}

} // namespace halvane
