#pragma once

#include "shop/shop_stage_context.h"
#include "shop/transport_rules.h"
#include "shop/transport_snapshot.h"

#include <QWidget>

namespace halvane {

class AlbumTracksListView;
class CrossFade;
class EqualizerBarsView;
class PaintedButton;
class Popover;
class ProgressRowView;

// The transport bar under the stage and the now-playing page: the progress
// row (times and a track that seeks where it is clicked) over the controls
// row. The controls row is empty without a centred record; otherwise it
// lays three layers over each other: on the left the playing track's title
// and artist (only while the lyric strip holds the caption and the
// now-playing page is closed; a click opens the page), in the centre repeat
// one, previous, play/pause, next and shuffle, and on the right the back
// hint (on the now-playing page) or the album tracks button with its
// popover (records of two or more tracks). Call refresh() whenever the
// shop's state changes.
class TransportBarView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowSpacing = 10;
    static constexpr int kControlsHeight = 42;
    static constexpr int kControlsInset = 28;
    static constexpr int kButtonSpacing = 12;
    static constexpr int kInfoMaxWidth = 340;

    enum class Button { repeatOne, previous, playPause, next, shuffle };

    explicit TransportBarView(const ShopStageContext& context, QWidget* parent = nullptr);
    ~TransportBarView() override;

    void refresh();

    const TransportSnapshot& snapshot() const { return m_snapshot; }
    ProgressRowView& progressRow() const { return *m_progress; }
    PaintedButton& button(Button which) const;
    // The track info block on the left (hidden unless lyrics play).
    PaintedButton& infoBlock() const { return *m_info; }
    const CrossFade& infoFade() const { return *m_infoFade; }
    PaintedButton& albumTracksButton() const { return *m_albumTracks; }
    TransportRules::RightLayer rightLayer() const { return m_right; }
    bool showsControls() const { return m_snapshot.item.has_value(); }
    Popover* popover() const { return m_popover; }
    AlbumTracksListView* popoverList() const { return m_list; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeButtons();
    void placeChildren();
    void syncPopover();
    void playFromPopover(int index);
    QRect controlsRect() const;

    ShopStageContext m_context;
    TransportSnapshot m_snapshot;
    bool m_hasSnapshot = false;
    ProgressRowView* m_progress;
    PaintedButton* m_buttons[5] = {};
    PaintedButton* m_info = nullptr;
    CrossFade* m_infoFade = nullptr;
    EqualizerBarsView* m_infoEqualizer = nullptr;
    PaintedButton* m_albumTracks = nullptr;
    Popover* m_popover = nullptr;
    AlbumTracksListView* m_list = nullptr;
    TransportRules::RightLayer m_right = TransportRules::RightLayer::nothing;
};

} // namespace halvane
