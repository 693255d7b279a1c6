#pragma once

#include "model/record_album_item.h"
#include "shop/shop_tabs.h"
#include "shop/shop_stage_context.h"

#include <QWidget>

#include <optional>

class QScrollArea;

namespace halvane {

class AlbumTrackRowsView;
class CrossFade;
class LyricListView;

// The now-playing page's right column: a tab bar over "同步歌词" and
// "专辑曲目 (N)", then the chosen tab: the synced lyrics following the
// active source's time (a click on a line seeks there; without synced lines
// a placeholder), or the record's tracks (a click plays that track; without
// tracks "当前专辑暂无更多曲目"). Call refresh() whenever the shop's state
// changes. Switching tabs cross-fades the column (0.2 s ease-in-out).
// The track list opens (the tab chosen, the page shown, another record)
// at its top, or with the playing row in the middle when the top does not
// show it.
class NowPlayingTabsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabSpacing = 3;
    static constexpr int kTabBarPadding = 3;
    static constexpr double kTabBarRadius = 10;
    static constexpr double kTabRadius = 8;
    static constexpr double kTabPaddingX = 14;
    static constexpr double kTabPaddingY = 6.5;
    static constexpr int kColumnSpacing = 18;
    static constexpr int kMaxHeight = 420;
    static constexpr double kTabFadeSeconds = 0.2;

    enum class Content { lyrics, noLyrics, tracks, noTracks };

    explicit NowPlayingTabsView(const ShopStageContext& context, QWidget* parent = nullptr);

    void refresh();

    Content content() const { return m_content; }
    QString tabTitle(int tab) const;
    QRectF tabRect(int tab) const;
    LyricListView& lyrics() const { return *m_lyrics; }
    AlbumTrackRowsView& tracks() const { return *m_rows; }
    const CrossFade& tabFade() const { return *m_tabFade; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeChildren();
    // Scrolls the track list to where it opens, once per opening.
    void openTrackList();
    qreal tabBarHeight() const;
    void paintTabBar(QPainter& p);
    void paintPlaceholder(QPainter& p);

    ShopStageContext m_context;
    LyricListView* m_lyrics;
    QScrollArea* m_trackScroller;
    AlbumTrackRowsView* m_rows;
    CrossFade* m_tabFade;
    std::optional<NowPlayingRightTab> m_shownTab;
    std::optional<RecordAlbumItem> m_item;
    // The record whose track list is on screen since it opened.
    std::optional<QString> m_trackListOpenFor;
    Content m_content = Content::noLyrics;
    bool m_seasonal = false;
    // What the tab bar and the placeholder show; a refresh that changes none
    // of it (the clock moving on) repaints nothing here.
    struct Look {
        NowPlayingRightTab tab;
        int trackCount = 0;
        Content content = Content::noLyrics;
        bool seasonal = false;
        bool operator==(const Look&) const = default;
    };
    std::optional<Look> m_look;
};

} // namespace halvane
