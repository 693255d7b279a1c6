/*
 * Draws the shelf of record cards as a row turned in perspective, and handles clicks and menus on
 * them. sync() reads the records and the shop's state, works out a target pose for each card in
 * the visible window and sends that card's animated values towards it. Those values call update()
 * as they change, and painting takes a snapshot through cardFrames(), which cardAt() shares so
 * that clicks match what is on screen. Resting cards come from a cache of already turned pictures,
 * while cards in mid-turn are projected directly. Steps leave through the actions; playing goes to
 * the services.
 */
#include "shop/record_stage_view.h"

#include "shop/shop_playback_readers.h"
#include "shop/shop_view_services.h"
#include "shop/shop_view_state.h"
#include "shop/stage_arrow_button.h"
#include "ui_kit/banded_paint.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/ease_curve.h"
#include "ui_kit/menu_text.h"
#include "ui_kit/perspective.h"
#include "ui_kit/projected_pieces.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"
#include "model/color_hex.h"
#include "platform/executor.h"
#include "platform/heap_retention.h"

#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvane {

namespace {

// For moves caused by a new centre card, and for the fade-in of a card entering the window.
constexpr Spring::Params kIndexSpring{0.34, 0.82};
// For the moves made when the entrance settles; each card starts after its own delay.
constexpr Spring::Params kEntranceSpring{0.56, 0.82};
// For a card whose playing state has just changed.
constexpr Spring::Params kPlayingSpring{0.40, 0.78};
constexpr double kArrowFadeSeconds = 0.18;
constexpr double kBadgeInset = 10;
constexpr double kBadgePadX = 7.5;
constexpr double kBadgePadY = 3;
constexpr double kPlaceholderPadX = 16;
constexpr int kSpriteCacheCost = 64;   // sprites kept (11 visible plus recent neighbours)
constexpr int kProjectedCacheCost = 96;  // turned pictures kept
constexpr double kAngleStep = 0.05;      // turned pictures are made per this many degrees
// A card in mid-turn is drawn from a smaller picture, this fraction of the
// full resolution, scaled up: the projective path is costly per pixel, and
// the turn is brief.
constexpr double kTurningSpriteScale = 0.6;
const QColor kInk(0x0F, 0x17, 0x2A);

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

// Centred on the origin, so that scaling and turning happen about the card's middle and a
// translation by its centre puts it in place.
QRectF cardRect()
{
    const double half = stage::kCardSide / 2;
    return QRectF(-half, -half, stage::kCardSide, stage::kCardSide);
}

// The cover scaled to fill `target`, centred; the overflow is clipped by the caller.
void drawCoverFilling(QPainter& p, const QImage& cover, const QRectF& target)
{
    // Expanding keeps the proportions and covers the whole target: a 600 by 300 cover in a 200
    // square becomes 400 by 200, hanging over by 100 on the left and on the right.
    const QSizeF size = QSizeF(cover.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF at(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2, size.width(),
                    size.height());
    p.drawImage(at, cover);
}

void fillPlaceholder(QPainter& p, const RecordAlbumItem& record, const QRectF& r)
{
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, withAlpha(colorFromHex(genreAccentHex(record.genre)), 0.22));
    fill.setColorAt(1, QColor(0xE2, 0xE8, 0xF0));
    p.fillRect(r, fill);
}

// The placeholder's disc symbol over the record's title, centred in `r`.
class PlaceholderMarks {
public:
    // Measures first, so that symbol and title are centred as one block: a one-line title gives a
    // shorter block, which therefore starts lower than a two-line one. draw() reuses these
    // positions.
    PlaceholderMarks(const RecordAlbumItem& record, const QRectF& r)
        : m_title(record.title)
        , m_font(namedFont(QStringLiteral("STHeitiSC-Medium"), 13))
        , m_width(r.width() - 2 * kPlaceholderPadX)
    {
        // The limit of two lines must match the one in draw(), or the block would be centred for a
        // different height than it is drawn with.
        const qsizetype lines = wrappedLines(record.title, m_font, m_width, 2).size();
        m_lineHeight = QFontMetricsF(m_font).height();
        const double total = kSymbolHeight + 8 + m_lineHeight * double(lines);
        m_top = r.center().y() - total / 2;
        m_left = r.left() + kPlaceholderPadX;
        m_centreX = r.center().x();
    }
    // The area to repaint in bands, not the exact text box. It allows for two lines even when the
    // title takes one, with 2 points to spare on each side for edges that reach out a little.
    QRect bounds() const
    {
        return QRectF(m_left, m_top, m_width, kSymbolHeight + 8 + m_lineHeight * 2).toAlignedRect().adjusted(-2, -2, 2, 2);
    }
    void draw(QPainter& p) const
    {
        drawSymbol(p, Symbol::Opticaldisc, QPointF(m_centreX, m_top + kSymbolHeight / 2), 36, QFont::Light,
                   QColor(0x64, 0x74, 0x8B));
        p.setFont(m_font);
        p.setPen(QColor(0x33, 0x41, 0x55));
        drawWrappedText(p, QRectF(m_left, m_top + kSymbolHeight + 8, m_width, m_lineHeight * 2), m_title, 2,
                        Qt::AlignHCenter);
    }

private:
    static constexpr double kSymbolHeight = 36;
    QString m_title;
    QFont m_font;
    double m_width;
    double m_lineHeight = 0;
    double m_top = 0;
    double m_left = 0;
    double m_centreX = 0;
};

void drawBadge(QPainter& p, const QString& text, const QRectF& card)
{
    const QFont font = namedFont(QStringLiteral("STHeitiSC-Medium"), 10);
    const QFontMetricsF metrics(font);
    // The badge grows with its text: an advance of 30 gives a width of 30 + 2 * 7.5 = 45. Its
    // right edge stays fixed at the inset, so a longer text extends it to the left.
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * kBadgePadX, metrics.height() + 2 * kBadgePadY);
    const QRectF badge(card.right() - kBadgeInset - size.width(), card.top() + kBadgeInset, size.width(),
                       size.height());
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::black, 0.55));
    p.drawPath(capsulePath(badge));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, text);
}

} // namespace

RecordStageView::RecordStageView(ShopViewState& state, ShopViewServices& services, Scheduler& scheduler,
                                 Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_services(services)
    , m_actions(std::move(actions))
    , m_sprites(kSpriteCacheCost)
    , m_projected(kProjectedCacheCost)
    , m_spriteDrop(scheduler)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(false);
    // The callbacks go through m_actions at the time of the click, and a missing action is
    // skipped.
    const StageArrowHold::Actions arrowActions{
        .onStep = [this](int delta, bool rapid) { if (m_actions.onStep) m_actions.onStep(delta, rapid); },
        .onRapidStop = [this] { if (m_actions.onRapidStop) m_actions.onRapidStop(); }};
    m_previous = new StageArrowButton(scheduler, -1, arrowActions, this);
    m_next = new StageArrowButton(scheduler, +1, arrowActions, this);
    // One animated value drives both arrows, so they fade in step.
    m_arrowOpacity.setOnChange([this] {
        m_previous->setRowOpacity(m_arrowOpacity.value());
        m_next->setRowOpacity(m_arrowOpacity.value());
    });
    m_previous->setRowOpacity(0);
    m_next->setRowOpacity(0);
    connect(&m_state, &ShopViewState::changed, this, &RecordStageView::sync);
    // Just a flag here; the next sync() consumes it and puts the cards at their poses without
    // animation.
    connect(&m_state, &ShopViewState::entranceReset, this, [this] { m_resetPending = true; });
    // Fills the cards, the arrows and the look from the state as it is now, without waiting for a
    // first change.
    sync();
}

RecordStageView::~RecordStageView() = default;

// Takes ownership: the former view is deleted and the new one becomes a child. Null removes the
// view.
void RecordStageView::setEmptyStateView(QWidget* view)
{
    delete m_emptyState;
    m_emptyState = view;
    if (view) {
        // setParent() leaves the widget hidden; the sync() below shows it if there are no records.
        view->setParent(this);
        placeChildren();
    }
    sync();
}

// Reads the services anew on each call. paintStage() makes the same test from values it reads once
// for its loop.
bool RecordStageView::isPlaying(const RecordAlbumItem& record) const
{
    return stage::cardIsPlaying(record, m_services.playingTrackId(),
                                m_services.playbackReadings().controllerPlaying);
}

// --- following the state

void RecordStageView::sync()
{
    // Steps in order: refresh the records and the window around the selection, forget cards that
    // left it, aim the others at their poses, then repaint if what they show has changed. It may
    // run at any time, since a card whose goals are unchanged keeps its running animation.
    m_items = m_services.filteredItems();
    const int count = int(m_items.size());
    m_window = stage::visibleWindow(m_state.selectedIndex(), count);
    const bool settled = m_state.entranceSettled();
    // True for the one pass in which the entrance completes: cards then travel from their entrance
    // poses to their settled ones.
    const bool settling = settled && !m_lastSettled;
    // Going back from settled to unsettled counts as a reset as well, even with no signal
    // received.
    const bool reset = m_resetPending || (!settled && m_lastSettled);
    m_resetPending = false;

    // Both ends of the window are inclusive. A card that leaves loses its motion, so on its return
    // it counts as new and fades in again.
    for (auto it = m_motions.begin(); it != m_motions.end();) {
        if (it->first < m_window.lower || it->first > m_window.upper)
            it = m_motions.erase(it);
        else
            ++it;
    }
    // Collects everything the repaint decision compares; the playing flags are appended in the
    // loop, one per card.
    Look look{m_items, m_window.lower, m_window.upper, m_window.center, {}, m_services.coverRevision()};
    for (int i = m_window.lower; i <= m_window.upper; ++i) {
        const int rel = i - m_window.center;
        const bool playing = isPlaying(m_items.at(i));
        look.playing.append(playing);
        // The playing state changes the pose of the centre card alone; the others pass false
        // whatever they play.
        const stage::Pose settledPose = stage::cardPose(rel, rel == 0 && playing);
        const stage::Pose target = settled ? settledPose : stage::entrancePose(settledPose);
        // operator[] inserts an empty pointer for an index not seen before, which is how a new
        // card is recognised.
        auto& slot = m_motions[i];
        const bool isNew = !slot;
        if (isNew) {
            slot = std::make_unique<Motion>();
            for (AnimatedValue* v : {&slot->scale, &slot->x, &slot->y, &slot->angle, &slot->opacity})
                v->setOnChange([this] { update(); });
            // Set before the comparison below, so that a new card does not count as having changed
            // its playing state.
            slot->playing = playing;
        }
        const bool playingChanged = slot->playing != playing;
        slot->playing = playing;
        // Before the entrance settles cards are placed directly at their entrance poses. The delay
        // depends on the place counted from the window's left end, and moveCard() uses it during
        // settling alone.
        moveCard(*slot, target, isNew || reset || !settled, stage::entranceDelaySeconds(i - m_window.lower),
                 playingChanged, settling);
        // moveCard() has just put the new card fully at its target, opacity included; the opacity
        // is now taken back to 0 and animated. During the entrance or a reset the card stays as
        // placed.
        if (isNew && settled && !reset) {
            // A card coming into the window fades in at its place.
            slot->opacity.setImmediately(0);
            slot->opacity.animateTo(target.opacity, kIndexSpring);
        }
    }
    // Stored after the loop, since settling and reset were worked out against the previous value.
    m_lastSettled = settled;
    m_lastCenter = m_window.center;

    syncArrows(m_window);
    if (m_emptyState)
        m_emptyState->setVisible(count == 0);
    if (isVisible())
        m_state.stageShown();
    // The shop's state changes with every tick of the player's clock: the
    // stage repaints only when its cards change.
    if (look != m_look) {
        // Sprite keys depend on the records, the centre and the playing state, so they are dropped
        // together with the old look.
        m_look = std::move(look);
        m_spriteKeys.clear();
        update();
    }
}

// Compares goals and not current values: a sync() in the middle of a spring finds the same goal
// and leaves it running, where a fresh start would disturb it at each clock tick.
void RecordStageView::moveCard(Motion& m, const stage::Pose& target, bool immediately, double delay,
                               bool playingChanged, bool settling)
{
    const std::pair<AnimatedValue*, double> parts[] = {
        {&m.scale, target.scale}, {&m.x, target.x}, {&m.y, target.y}, {&m.angle, target.angle},
        {&m.opacity, target.opacity}};
    // A new angle starts a new turn, so the card may again be drawn as turning until cardFrames()
    // finds it close enough.
    if (immediately || m.angle.target() != target.angle)
        m.turnShown = false;
    for (const auto& [value, goal] : parts) {
        if (immediately) {
            value->setImmediately(goal);
        } else if (value->target() != goal) {
            // Settling takes precedence over a playing change; the delay applies to it alone.
            if (settling)
                value->animateTo(goal, kEntranceSpring, delay);
            else
                value->animateTo(goal, playingChanged ? kPlayingSpring : kIndexSpring);
        }
    }
}

void RecordStageView::syncArrows(const stage::Window& window)
{
    const int count = int(m_items.size());
    m_previous->setArrowDisabled(stage::previousArrowDisabled(window));
    m_next->setArrowDisabled(stage::nextArrowDisabled(window, count));
    m_previous->setVisible(count > 0);
    m_next->setVisible(count > 0);
    const double opacity = m_state.isWindowHovered() ? 1 : 0;
    // Tests the target, so repeated calls during the fade do not start it over.
    if (m_arrowOpacity.target() != opacity)
        m_arrowOpacity.animateTo(opacity, EaseCurve::easeOut(kArrowFadeSeconds));
}

void RecordStageView::placeChildren()
{
    const int margin = StageArrowButton::kMargin;
    const QSize arrow = m_previous->sizeHint();
    const int y = (height() - arrow.height()) / 2;
    // The buttons are larger than their visible arrows by a margin, which is taken out of the
    // row's padding. With a padding of 24 and a margin of 8, the left button starts at 16 and the
    // right one ends 16 before the edge.
    m_previous->move(int(stage::kArrowRowPadding) - margin, y);
    m_next->move(width() - int(stage::kArrowRowPadding) + margin - arrow.width(), y);
    // The empty state covers the whole stage, so the arrows are raised to stay above the other
    // children.
    m_previous->raise();
    m_next->raise();
    if (m_emptyState)
        m_emptyState->setGeometry(rect());
}

void RecordStageView::resizeEvent(QResizeEvent* event)
{
    placeChildren();
    QWidget::resizeEvent(event);
}

void RecordStageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // sync() skips this call while the stage is hidden, so it is made here once the stage appears.
    m_state.stageShown();
}

// --- drawing

QList<RecordStageView::CardFrame> RecordStageView::cardFrames() const
{
    // Takes the cards' present positions from their motions, in the middle of an animation too,
    // and returns them from back to front. Painting runs through the list forwards and hit testing
    // backwards.
    QList<CardFrame> frames;
    const QPointF centre = QRectF(rect()).center();
    const double distance = perspectiveDistance(QSizeF(stage::kCardSide, stage::kCardSide), stage::kPerspective);
    for (const auto& [index, motion] : m_motions) {
        CardFrame f;
        f.index = index;
        f.rel = index - m_window.center;
        f.scale = motion->scale.value();
        // The tail of a turn, within a fraction of a degree of its angle,
        // does not show: from there on the card is drawn at its angle, from
        // its turned picture, and stays so for the rest of that turn (the
        // spring overshoots by about as much).
        const bool animating = motion->angle.isAnimating();
        if (animating && std::abs(motion->angle.value() - motion->angle.target()) <= kTurnShownDegrees)
            motion->turnShown = true;
        // Selects the way paintStage() draws the card: projected directly while true, from the
        // cached turned picture otherwise.
        f.turning = animating && !motion->turnShown;
        f.angle = animating && motion->turnShown ? motion->angle.target() : motion->angle.value();
        // A spring can overshoot its goal, while a painter's opacity must stay between 0 and 1.
        f.opacity = std::clamp(motion->opacity.value(), 0.0, 1.0);
        f.centre = centre + QPointF(motion->x.value(), motion->y.value());
        // Qt applies these from left to right: scale about the card's middle, turn about its
        // vertical axis, then move to its centre. Translating earlier would swing the card around
        // the stage's origin.
        f.transform = QTransform::fromScale(f.scale, f.scale)
            * projectiveYRotation(f.angle, QPointF(0, 0), distance)
            * QTransform::fromTranslate(f.centre.x(), f.centre.y());
        frames.append(f);
    }
    // Stable, so cards of equal depth keep the order they have in m_motions and do not swap
    // between frames.
    std::stable_sort(frames.begin(), frames.end(), [](const CardFrame& a, const CardFrame& b) {
        return stage::cardZ(a.rel) < stage::cardZ(b.rel);
    });
    return frames;
}

// Starts from the frontmost card, so where cards overlap the one on top wins. The test uses the
// projected outline, and cards faded to 0.01 or less take no clicks.
std::optional<int> RecordStageView::cardAt(QPointF point) const
{
    const QList<CardFrame> frames = cardFrames();
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        if (it->opacity > 0.01 && projectedContains(it->transform, cardRect(), point))
            return it->index;
    }
    return std::nullopt;
}

void RecordStageView::paintCardContent(QPainter& p, const RecordAlbumItem& record, int rel, bool playing)
{
    // Each part in bands of rows, so that none of its fills goes to Qt's
    // thread pool: a sprite is drawn again on the first frames of a step
    // after a pause. The rounded clip makes many pieces on its corners' rows.
    const QRectF r(0, 0, stage::kCardSide, stage::kCardSide);
    const QRect whole = r.toAlignedRect();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath outline = continuousRoundedRect(r, stage::kCardCornerRadius);
    const QImage cover = m_services.coverImage(record.coverURL, record.id);
    paintInBands(p, whole, kSpriteBandRows, [&] {
        // Intersects with the clip already set on the painter instead of replacing it, so the
        // drawing stays within both.
        p.setClipPath(outline, Qt::IntersectClip);
        if (cover.isNull())
            fillPlaceholder(p, record, r);
        else
            drawCoverFilling(p, cover, r);
    });
    if (cover.isNull()) {
        const PlaceholderMarks marks(record, r);
        paintInBands(p, marks.bounds(), kCardBandRows, [&] { marks.draw(p); });
    }
    // The border follows the cover so that it lies on top of it, and the badge comes last, over
    // both.
    const stage::Look look = stage::cardLook(stage::cardRole(rel, playing));
    paintInBands(p, whole, kCardBandRows,
                 [&] { strokeInside(p, r, stage::kCardCornerRadius, QPen(look.border, look.borderWidth)); });
    if (const std::optional<QString> badge = stage::badgeText(record, rel == 0))
        drawBadge(p, *badge, r);
}

// Works on two levels: a lookup by index and scale saves building the string for each frame, and
// the string itself names the record by its id. A card that moves to another index therefore finds
// its picture again if its role and badge are the same.
QString RecordStageView::spriteKey(int index, qreal pixelsPerPoint) const
{
    // Asked for every card of every frame; the keys change with the look.
    const std::pair<int, qreal> slot{index, pixelsPerPoint};
    // Covers may arrive without a sync() in between, so the revision is checked here as well.
    if (m_spriteKeysRevision != m_services.coverRevision()) {
        m_spriteKeys.clear();
        m_spriteKeysRevision = m_services.coverRevision();
    }
    if (const auto found = m_spriteKeys.constFind(slot); found != m_spriteKeys.cend())
        return *found;
    const RecordAlbumItem& record = m_items.at(index);
    const int rel = index - m_window.center;
    const stage::Role role = stage::cardRole(rel, isPlaying(record));
    const bool badge = stage::badgeText(record, rel == 0).has_value();
    // The cover's address is part of what the card shows: a record whose
    // cover came later (one generated or found after the import) is drawn
    // again with it, at whatever place it stands.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(record.id, rawValue(record.genre))
                            .arg(m_services.coverRevision())
                            .arg(int(role))
                            .arg(badge)
                            .arg(pixelsPerPoint)
                            .arg(record.title, record.coverURL.value_or(QString()));
    m_spriteKeys.insert(slot, key);
    return key;
}

// Used for cards in mid-turn, which need the same flat picture for frame after frame while their
// angle changes.
QPixmap RecordStageView::cardSprite(int index, qreal pixelsPerPoint)
{
    const QString key = spriteKey(index, pixelsPerPoint);
    if (const QPixmap* cached = m_sprites.object(key))
        return *cached;
    const QPixmap sprite = drawSprite(index, pixelsPerPoint);
    // The cache owns its own pixmap object and may evict it at a later insert, so callers get a
    // copy, which shares the pixels. At the default cost of 1 per entry, the limit counts sprites.
    m_sprites.insert(key, new QPixmap(sprite));
    return sprite;
}

QPixmap RecordStageView::drawSprite(int index, qreal pixelsPerPoint)
{
    const RecordAlbumItem& record = m_items.at(index);
    const int rel = index - m_window.center;
    // The scale is the painter's, not the picture's pixel ratio: Qt paints
    // a picture whose ratio is below 1 at one pixel per point, which would
    // show a magnified corner of the card.
    const int side = qCeil(stage::kCardSide * pixelsPerPoint);
    QPixmap sprite(side, side);
    sprite.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed out.
        QPainter p(&sprite);
        p.scale(side / stage::kCardSide, side / stage::kCardSide);
        paintCardContent(p, record, rel, isPlaying(record));
    }
    return sprite;
}

// Keyed by role and pixel ratio, as all cards share one size. After dropSprites() the blurred
// coverage is still here, so the next request costs a tint and no new blur.
QPixmap RecordStageView::shadowSprite(stage::Role role, qreal dpr)
{
    const QString key = QStringLiteral("%1|%2").arg(int(role)).arg(dpr);
    const auto found = m_shadows.constFind(key);
    if (found != m_shadows.cend())
        return *found;
    const stage::Look look = stage::cardLook(role);
    // The blurred coverage (a quarter of the shadow's bytes, and what costs
    // to make) is kept for good; the shadow tinted from it, when asked.
    // Both are kept here alone, not in the shared cache too, so that
    // dropping the shadow hands its memory back.
    auto coverage = m_shadowCoverages.constFind(key);
    if (coverage == m_shadowCoverages.cend()) {
        coverage = m_shadowCoverages.insert(
            key, ShadowCache::makeShadowCoverage(QSizeF(stage::kCardSide, stage::kCardSide),
                                                 stage::kCardCornerRadius, look.shadowRadius, dpr));
    }
    QImage image = ShadowCache::tinted(*coverage, look.shadow);
    // Makes the picture's size come out in points, which paintStage() relies on when it places the
    // shadow.
    image.setDevicePixelRatio(dpr);
    const QPixmap pixmap = QPixmap::fromImage(std::move(image));
    m_shadows.insert(key, pixmap);
    return pixmap;
}

// `origin` receives the picture's top left corner relative to the card's middle, at scale 1. It is
// set before the cache is consulted, so a hit fills it in as well.
QPixmap RecordStageView::projectedCard(int index, stage::Role role, double angle, qreal dpr, QPointF* origin)
{
    // The card and its shadow turned by `angle` at scale 1, cached: during
    // an index spring only the cards that change sides turn, the others
    // only move and scale, which is drawn affinely from this picture. A card
    // at rest holds its role's one angle, so the picture is keyed by what
    // the card shows and its sprite is drawn for it alone, not kept.
    const double rounded = std::round(angle / kAngleStep) * kAngleStep;
    const QString key = QStringLiteral("%1|%2|%3").arg(spriteKey(index, dpr)).arg(int(role)).arg(rounded);
    const stage::Look look = stage::cardLook(role);
    const double margin = ShadowCache::shadowMargin(look.shadowRadius);
    // The shadow reaches beyond the card by its blur margin on each side and is shifted down by
    // its offset.
    const QRectF shadowRect = cardRect().adjusted(-margin, -margin, margin, margin).translated(0, look.shadowOffsetY);
    const QTransform turn = projectiveYRotation(
        rounded, QPointF(0, 0), perspectiveDistance(QSizeF(stage::kCardSide, stage::kCardSide), stage::kPerspective));
    // The picture must hold both the turned shadow and the turned card. Whole points keep its
    // corner and size on even coordinates.
    const QRectF bounds = turn.map(QPolygonF(shadowRect.united(cardRect()))).boundingRect().toAlignedRect();
    *origin = bounds.topLeft();
    if (const QPixmap* cached = m_projected.object(key))
        return *cached;
    const QPixmap sprite = drawSprite(index, dpr);
    QPixmap picture((bounds.size() * dpr).toSize());
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPixmap shadow = shadowSprite(role, dpr);
        // Moves the area's top left corner to the picture's own (0, 0); the shadow goes first so
        // that the card covers it.
        paintInBands(p, QRect(QPoint(0, 0), bounds.size().toSize()), kCardBandRows, [&] {
            p.translate(-bounds.topLeft());
            drawProjected(p, shadow, shadowRect, turn);
            drawProjected(p, sprite, cardRect(), turn);
        });
    }
    m_projected.insert(key, new QPixmap(picture));
    return picture;
}

// `deviceArea` is in device coordinates and is mapped back through the base, with 1 unit more on
// each side for antialiased edges. `draw` starts from the base transform and sets its own.
void RecordStageView::drawInBands(QPainter& p, const QTransform& base, const QRectF& deviceArea,
                                  const std::function<void()>& draw)
{
    // The bands are laid out in the painter's base coordinates.
    p.setTransform(base);
    const QRect area = base.inverted().mapRect(deviceArea).toAlignedRect().adjusted(-1, -1, 1, 1);
    paintInBands(p, area, kCardBandRows, draw);
}

void RecordStageView::paintStage(QPainter& p)
{
    // Reset before the early return, so an empty stage reports 0 cards.
    m_cardsLastDrawn = 0;
    if (m_items.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF floor = stage::floorLineRect(size());
    // The floor line fades out towards both ends and is strongest, at 8% ink, in the middle.
    QLinearGradient line(floor.topLeft(), floor.topRight());
    line.setColorAt(0, Qt::transparent);
    line.setColorAt(0.5, withAlpha(kInk, 0.08));
    line.setColorAt(1, Qt::transparent);
    p.fillRect(floor, line);

    // The target's own pixel ratio counts, as the painter need not be painting on this widget.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : devicePixelRatioF();
    // Read once ahead of the loop, so that the cards are all judged by the same playback state.
    const std::optional<QString> playingTrack = m_services.playingTrackId();
    const bool controllerPlaying = m_services.playbackReadings().controllerPlaying;
    const QTransform base = p.transform();
    for (const CardFrame& f : cardFrames()) {
        // Cards too faint to see cost nothing and are left out of the count.
        if (f.opacity <= 0.001)
            continue;
        ++m_cardsLastDrawn;
        const bool playing = stage::cardIsPlaying(m_items.at(f.index), playingTrack, controllerPlaying);
        const stage::Role role = stage::cardRole(f.rel, playing);
        // Moves to the card's centre and then applies the painter's own transform, so a stage
        // painted with an offset or a scale stays correct.
        const QTransform place = QTransform::fromTranslate(f.centre.x(), f.centre.y()) * base;
        p.setOpacity(f.opacity);
        if (!f.turning) {
            QPointF origin;
            const QPixmap picture = projectedCard(f.index, role, f.angle, dpr, &origin);
            // No turn here, as the cached picture already contains it; scale and place are affine
            // and cheap.
            const QTransform scaled = QTransform::fromScale(f.scale, f.scale) * place;
            drawInBands(p, base, scaled.mapRect(QRectF(origin, picture.deviceIndependentSize())), [&] {
                p.setTransform(scaled);
                p.drawPixmap(origin, picture);
            });
            continue;
        }
        // A card in mid-turn: its soft shadow squeezed to the turned width,
        // the card itself projected directly from a lighter sprite.
        const stage::Look look = stage::cardLook(role);
        const double margin = ShadowCache::shadowMargin(look.shadowRadius);
        // The cosine gives the width left after the turn: 60 degrees halves the shadow. Near 90
        // degrees it would vanish, so it keeps at least a twentieth of its width.
        const double squeeze = std::max(0.05, std::abs(std::cos(qDegreesToRadians(f.angle))));
        const QTransform squeezed = QTransform::fromScale(f.scale * squeeze, f.scale) * place;
        const QPixmap shadow = shadowSprite(role, dpr);
        // The same corner as shadowRect in projectedCard(), so the shadow does not jump when a
        // card passes from turning to resting.
        const QPointF shadowAt = cardRect().topLeft() - QPointF(margin, margin - look.shadowOffsetY);
        drawInBands(p, base, squeezed.mapRect(QRectF(shadowAt, shadow.deviceIndependentSize())), [&] {
            p.setTransform(squeezed);
            p.drawPixmap(shadowAt, shadow);
        });
        // f.transform does not include the base, unlike the transforms above, so the base is put
        // back before the card is drawn.
        p.setTransform(base);
        drawProjectedInPieces(p, cardSprite(f.index, dpr * kTurningSpriteScale), cardRect(), f.transform);
    }
    // Hands the painter back as it came, apart from the render hints.
    p.setTransform(base);
    p.setOpacity(1);
    // Resting cards need neither store once their turned pictures exist, so the drop is asked for
    // when there is something to drop.
    if (!m_sprites.isEmpty() || !m_shadows.isEmpty())
        m_spriteDrop.startSingleShot(kSpritesKeptMs, [this] { dropSprites(); });
}

// The turned pictures and the shadow coverages stay, so a stage at rest can repaint without
// drawing its cards anew. The next turn makes its sprites again.
void RecordStageView::dropSprites()
{
    m_sprites.clear();
    m_shadows.clear();
    // Freed amid the heap, the sprites' pages go back only through a trim
    // (on a worker, away from the frames).
    Executor::background().post([] { HeapRetention::releaseFreedMemory(); });
}

void RecordStageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintStage(p);
}

// --- actions

void RecordStageView::mousePressEvent(QMouseEvent* event)
{
    // Remembers the card under a left press; another button or an empty spot clears it.
    m_pressedCard = event->button() == Qt::LeftButton ? cardAt(event->position()) : std::nullopt;
    QWidget::mousePressEvent(event);
}

void RecordStageView::mouseReleaseEvent(QMouseEvent* event)
{
    // Takes the pressed card and clears it in one step, so each press leads to one tap at most. A
    // drag that ends on another card, or off the cards, does nothing.
    const std::optional<int> pressed = std::exchange(m_pressedCard, std::nullopt);
    if (event->button() == Qt::LeftButton && pressed && cardAt(event->position()) == pressed)
        handleRecordTap(*pressed);
    QWidget::mouseReleaseEvent(event);
}

void RecordStageView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::optional<int> index = cardAt(event->pos());
    if (!index)
        return;
    QMenu* menu = makeContextMenu(*index, this);
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void RecordStageView::openNowPlaying()
{
    // The shell animates the page switch.
    m_state.setShowingNowPlaying(true);
}

// tapAction() weighs the distance from the centre, whether the record counts as playing and
// whether the backend plays, and the result is carried out here.
void RecordStageView::handleRecordTap(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // A copy, because a sync() brought about by the calls below would replace m_items.
    const RecordAlbumItem record = m_items.at(index);
    const bool counts = stage::recordCountsAsPlaying(record, m_services.playingAlbumId(), m_services.playingTrackId());
    const stage::TapAction action = stage::tapAction(index, m_window.center, counts,
                                                     isBackendPlaying(m_services.playbackReadings()));
    switch (action.kind) {
    case stage::TapAction::Kind::step:
        // A tap is a single step, so the rapid flag is false.
        if (m_actions.onStep)
            m_actions.onStep(action.delta, false);
        return;
    case stage::TapAction::Kind::playAndOpen:
        m_services.playTrack(record, 0);
        openNowPlaying();
        return;
    case stage::TapAction::Kind::openNowPlaying:
        openNowPlaying();
        return;
    }
}

// Starts the record from its first track even if it is playing already, where a tap may just open
// the page.
void RecordStageView::playRecordFromMenu(const RecordAlbumItem& record)
{
    m_services.playTrack(record, 0);
    openNowPlaying();
}

void RecordStageView::applyGenreOverride(GenreShelf genre, const RecordAlbumItem& record)
{
    m_services.setCustomGenre(genre, record.id);
}

// An index outside the list gives an empty menu, not null, so the caller can use the result
// unchecked. The menu belongs to `parent`.
QMenu* RecordStageView::makeContextMenu(int index, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    if (index < 0 || index >= m_items.size())
        return menu;
    const RecordAlbumItem record = m_items.at(index);
    // The action keeps its own copy of the record, since the list may change while the menu is
    // open.
    menu->addAction(QStringLiteral("播放此唱片"), this, [this, record] { playRecordFromMenu(record); });
    QMenu* genres = menu->addMenu(QStringLiteral("调整音乐风格..."));
    for (const stage::GenreMenuRow& row : stage::genreMenuRows(record.genre)) {
        QAction* action = genres->addAction(menuText(row.text));
        // A row without a check mark is not made checkable at all; clicking it still triggers the
        // action.
        action->setCheckable(row.checked);
        action->setChecked(row.checked);
        // Copied out of the row, which is gone by the time the action fires.
        const GenreShelf genre = row.genre;
        connect(action, &QAction::triggered, this, [this, genre, record] { applyGenreOverride(genre, record); });
    }
    return menu;
}

} // namespace halvane
