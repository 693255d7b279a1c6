#pragma once

#include "model/genre_shelf.h"
#include "model/record_album_item.h"
#include "platform/scheduler.h"
#include "shop/stage_layout.h"
#include "ui_kit/animated_value.h"

#include <QCache>
#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QMenu;

namespace halvane {

class Scheduler;
class ShopViewServices;
class ShopViewState;
class StageArrowButton;

// The record stage: the records of the current shelf as square covers in a
// perspective carousel, the selected one large in the centre and up to
// five neighbours each side turned away. One painted widget: each card is a
// sprite (cover, clip, border, badge) drawn under its projective transform
// with a cached shadow into a cached turned picture; the two arrows are
// child widgets.
//
// Cards are keyed by their index on the shelf. A step of the selection
// moves them with the index spring; a re-centring (ShopViewState::
// applyCenterIndex) puts them into the entrance pose at once and, when the
// entrance settles, springs them in from the left one after another. A tap
// on the centre card plays it (unless it is already playing) and opens the
// now-playing page; a tap on a side card steps to it through `onStep`. The
// context menu plays a record or moves it to another genre shelf.
//
// With an empty shelf the stage shows the empty-state widget given with
// setEmptyStateView (the onboarding pages) and nothing else.
//
// A stage at rest is painted from its turned pictures alone: the sprites of
// cards in mid-turn and the card shadows the pictures and turns are drawn
// with are dropped kSpritesKeptMs after the last paint (and the memory they
// held handed back), and a card is drawn again, or a shadow tinted again
// from its kept blur, when it must be turned anew.
class RecordStageView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpritesKeptMs = 250;
    // How close to its angle a turning card is drawn at that angle.
    static constexpr double kTurnShownDegrees = 0.25;

    struct Actions {
        std::function<void(int delta, bool isRapid)> onStep;
        std::function<void()> onRapidStop;
    };

    // One visible card as it is drawn now.
    struct CardFrame {
        int index = 0;
        int rel = 0;
        QTransform transform;   // card coordinates (centred on 0, side kCardSide) to the widget
        double opacity = 1;
        double scale = 1;
        double angle = 0;       // degrees about the vertical axis
        bool turning = false;   // the angle is animating (and visibly so)
        QPointF centre;
    };

    RecordStageView(ShopViewState& state, ShopViewServices& services, Scheduler& scheduler, Actions actions,
                    QWidget* parent = nullptr);
    ~RecordStageView() override;

    // The widget shown instead of the cards while the shelf is empty (owned).
    void setEmptyStateView(QWidget* view);

    // Cards back to front, as they would be drawn now.
    QList<CardFrame> cardFrames() const;
    // The index of the frontmost card under `point`.
    std::optional<int> cardAt(QPointF point) const;
    // The card sprite of record `index`, `pixelsPerPoint` pixels per point
    // of the card (cached); it is drawn into the card's rectangle.
    QPixmap cardSprite(int index, qreal pixelsPerPoint);
    // How many card sprites are kept now.
    qsizetype keptSpriteCount() const { return m_sprites.size(); }
    // How many card shadows are kept now.
    qsizetype keptShadowCount() const { return m_shadows.size(); }
    // Draws the floor line and the cards into `painter` (the widget's paint).
    void paintStage(QPainter& painter);
    // How many cards the last paintStage() drew (those not wholly
    // transparent).
    int cardsLastDrawn() const { return m_cardsLastDrawn; }

    void handleRecordTap(int index);
    // The record's context menu; its actions work without showing it.
    QMenu* makeContextMenu(int index, QWidget* parent);
    void playRecordFromMenu(const RecordAlbumItem& record);
    void applyGenreOverride(GenreShelf genre, const RecordAlbumItem& record);

    StageArrowButton* previousArrow() const { return m_previous; }
    StageArrowButton* nextArrow() const { return m_next; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Motion {
        AnimatedValue scale;
        AnimatedValue x;
        AnimatedValue y;
        AnimatedValue angle;
        AnimatedValue opacity;
        bool playing = false;
        // The current turn came within kTurnShownDegrees of its angle.
        bool turnShown = false;
    };

    // What the cards look like but for their motion, which repaints by itself.
    struct Look {
        QList<RecordAlbumItem> items;
        int lower = 0;
        int upper = -1;
        int center = 0;
        QList<bool> playing;   // the window's cards
        int coverRevision = 0;
        bool operator==(const Look&) const = default;
    };

    void sync();
    void syncArrows(const stage::Window& window);
    void placeChildren();
    void moveCard(Motion& motion, const stage::Pose& target, bool immediately, double delay, bool playingChanged,
                  bool settling);
    QString spriteKey(int index, qreal pixelsPerPoint) const;
    // The card sprite drawn afresh, not kept.
    QPixmap drawSprite(int index, qreal pixelsPerPoint);
    void dropSprites();
    QPixmap shadowSprite(stage::Role role, qreal dpr);
    QPixmap projectedCard(int index, stage::Role role, double angle, qreal dpr, QPointF* origin);
    // Device rows per band of a card's draw: the raster engine hands a fill
    // of about 96 spans or more to its thread pool, and waking it for each
    // card of each frame costs more than the fill. An antialiased card edge
    // makes up to three spans a row.
    static constexpr int kCardBandRows = 20;
    // The same for drawing a card's sprite, whose rounded clip makes many
    // more pieces on the rows of its corners.
    static constexpr int kSpriteBandRows = 8;
    // Runs `draw` once per band of kCardBandRows rows of `deviceArea`
    // (device pixels), clipped to it, so no fill of a card makes many spans;
    // the painter is left at `base`.
    static void drawInBands(QPainter& p, const QTransform& base, const QRectF& deviceArea,
                            const std::function<void()>& draw);
    void paintCardContent(QPainter& painter, const RecordAlbumItem& record, int rel, bool playing);
    bool isPlaying(const RecordAlbumItem& record) const;
    void openNowPlaying();

    ShopViewState& m_state;
    ShopViewServices& m_services;
    Actions m_actions;
    QList<RecordAlbumItem> m_items;
    std::map<int, std::unique_ptr<Motion>> m_motions;
    stage::Window m_window;
    bool m_lastSettled = false;
    int m_cardsLastDrawn = 0;
    bool m_resetPending = true;
    int m_lastCenter = -1;
    std::optional<int> m_pressedCard;
    QCache<QString, QPixmap> m_sprites;
    // The sprite keys of the current look, by index and pixels per point.
    mutable QHash<std::pair<int, qreal>, QString> m_spriteKeys;
    mutable int m_spriteKeysRevision = 0;
    QHash<QString, QPixmap> m_shadows;
    QHash<QString, QImage> m_shadowCoverages;
    QCache<QString, QPixmap> m_projected;
    TimerHandle m_spriteDrop;
    StageArrowButton* m_previous = nullptr;
    StageArrowButton* m_next = nullptr;
    AnimatedValue m_arrowOpacity{0.0};
    QPointer<QWidget> m_emptyState;
    std::optional<Look> m_look;
};

} // namespace halvane
