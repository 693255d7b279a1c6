/*
 * Paints the turning ring of cover cards and reports mouse input as signals. refresh() sets the
 * targets of the animated values, whose changes schedule repaints; paintEvent() then asks
 * PreviewCarousel for each card's placement, sorts the cards back to front and projects their
 * cached faces. cardAt() uses the same placement and transform, so a tap hits the card seen there.
 * Input does not turn the ring: that happens when the owner calls refresh() with a new selection.
 * Call setCards() first, since a later selection change is not taken up while there are no cards.
 */
#include "onboarding/preview_cards_view.h"

#include "media/placeholder_painter.h"
#include "onboarding/onboarding_style.h"
#include "onboarding/preview_carousel.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/ease_curve.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/perspective.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"

#include <QBackingStore>
#include <QFile>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace halvane {

using OnboardingStyle::color;

namespace {

// Room around a face for its shadow (radius 26, 14 down at most).
constexpr double kFaceMargin = 44;

// The border and shadow baked into a face. Downwards, shadowRadius + shadowY must stay within
// kFaceMargin, or the pixmap's edge cuts the shadow: 26 + 14 = 40 for the centre, 14 + 8 = 22 for
// the sides.
struct FaceLook {
    QColor border;
    double borderWidth;
    QColor shadow;
    double shadowRadius;
    double shadowY;
};

FaceLook faceLook(bool centre)
{
    if (centre)
        return {QColor(255, 255, 255, 217), 1.5, color("#0F172A", 0.24), 26, 14};
    return {QColor(255, 255, 255, 128), 0.9, color("#0F172A", 0.14), 14, 8};
}

} // namespace

PreviewCardsView::PreviewCardsView(QWidget* parent) : QWidget(parent)
{
    setMaximumHeight(int(PreviewCarousel::kMaxAreaHeight));
    setMinimumHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_position.setOnChange([this] { update(); });
    m_centreScale.setOnChange([this] { update(); });
    m_previous = makeArrow(false);
    m_next = makeArrow(true);
    m_arrowOpacity.setOnChange([this] {
        m_previous->update();
        m_next->update();
    });
}

PaintedButton* PreviewCardsView::makeArrow(bool next)
{
    auto* arrow = new PaintedButton(this);
    arrow->setFixedSize(kArrowSide + 16, kArrowSide + 16);
    arrow->setHitShape(PaintedButton::HitShape::Circle);
    arrow->setPainter([this, next](QPainter& p, const QRectF& r, PaintedButton::State) {
        p.setOpacity(m_arrowOpacity.value());
        p.setRenderHint(QPainter::Antialiasing);
        // The button is 38 + 16 = 54 square. The disc sits 2 above its middle, leaving 6 above and
        // 10 below, where the shadow falls.
        const QRectF disc(r.center() - QPointF(kArrowSide / 2.0, kArrowSide / 2.0 + 2), QSizeF(kArrowSide, kArrowSide));
        ShadowCache::shared().drawShadow(p, disc, kArrowSide / 2.0, QColor(0, 0, 0, 31), 8, {0, 4});
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawEllipse(disc);
        drawSymbol(p, next ? Symbol::ChevronRight : Symbol::ChevronLeft, disc.center(), 14, QFont::Bold,
                   color("#1E293B"));
    });
    connect(arrow, &PaintedButton::clicked, this, [this, next] {
        if (arrowsInteractive())
            Q_EMIT stepRequested(next ? 1 : -1);
    });
    // The arrows start hidden, like m_arrowsShown; presses pass through to the cards below until
    // refresh() shows them.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    return arrow;
}

// Faces are cached by card id, so they are dropped here, or a new card with an old id would show
// the old cover.
void PreviewCardsView::setCards(const QList<Card>& cards)
{
    m_cards = cards;
    m_faces.clear();
    update();
}

void PreviewCardsView::refresh(int selectedIndex, bool isPlaying, bool arrowsShown)
{
    const int count = int(m_cards.size());
    // The first selection is jumped to; a spring from 0 would spin the ring as the page opens.
    if (!m_hasSelection) {
        m_hasSelection = true;
        m_selected = selectedIndex;
        m_unwrapped = selectedIndex;
        m_position.setImmediately(selectedIndex);
    } else if (selectedIndex != m_selected && count > 0) {
        // The ring turns the short way round.
        int delta = (selectedIndex - m_selected) % count;
        // With 8 cards, going from 7 to 0 gives -7, which becomes +1, so m_unwrapped goes from 7
        // to 8 and placementAt() folds 8 back onto card 0. Without this the spring would run back
        // through the whole ring.
        if (delta > count / 2)
            delta -= count;
        else if (delta < -(count / 2))
            delta += count;
        m_selected = selectedIndex;
        m_unwrapped += delta;
        m_position.animateTo(m_unwrapped, Spring::Params{kSelectionSpring[0], kSelectionSpring[1]});
    }
    const double scale = isPlaying ? PreviewCarousel::kPlayingScale : 1.0;
    // The preview page also calls refresh() on playback time changes, so the spring is started
    // only when its target differs.
    if (m_centreScale.target() != scale)
        m_centreScale.animateTo(scale, Spring::Params{kPlayingSpring[0], kPlayingSpring[1]});
    if (arrowsShown != m_arrowsShown) {
        m_arrowsShown = arrowsShown;
        m_arrowOpacity.animateTo(arrowsShown ? 1.0 : 0.0, EaseCurve::easeOut(kArrowFadeSeconds));
    }
    // Follows the request and not the opacity, so the arrows stop taking clicks as soon as they
    // begin to fade out.
    for (PaintedButton* arrow : {m_previous, m_next})
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents, !arrowsShown);
}

bool PreviewCardsView::arrowsInteractive() const { return m_arrowsShown; }

DemoCoverDesign PreviewCardsView::coverDesign(int coverResourceIndex)
{
    // By the record's mood; the title and artist on the sleeve tell repeated designs apart.
    static constexpr DemoCoverDesign kDesigns[] = {
        DemoCoverDesign::alpineFolk,    DemoCoverDesign::neonRain,     DemoCoverDesign::midnightJazz,
        DemoCoverDesign::dreamShoegaze, DemoCoverDesign::cityPopSunset, DemoCoverDesign::vinylGroove,
        DemoCoverDesign::cityPopSunset, DemoCoverDesign::midnightJazz,
    };
    constexpr int count = int(std::size(kDesigns));
    // Indices start at 1 and wrap round the 8 designs: 1 and 9 both give entry 0, and 0 gives
    // entry 7 and not a negative one.
    return kDesigns[((coverResourceIndex - 1) % count + count) % count];
}

void PreviewCardsView::paintCover(QPainter& painter, const QRectF& square, const Card& card)
{
    // Looked for before it is loaded: loading a missing file tries it under
    // every image plugin's suffix, loading each plugin.
    const QString resource = QStringLiteral(":/onboarding/onboarding_cover_%1.jpg").arg(card.coverResourceIndex);
    const QImage packaged = QFile::exists(resource) ? QImage(resource) : QImage();
    // Also null when the file exists but cannot be decoded; the drawn design stands in for both
    // cases.
    if (packaged.isNull()) {
        PlaceholderPainter::paint(painter, square, coverDesign(card.coverResourceIndex), card.title, card.artist);
        return;
    }
    // Fills the square and lets the longer side hang over, so a caller has to clip, as face()
    // does. A 600 by 400 picture becomes 414 by 276, 69 too wide on each side.
    const QSizeF filled = QSizeF(packaged.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(square.center() - QPointF(filled.width() / 2, filled.height() / 2), filled), packaged);
}

QRectF PreviewCardsView::cardRect() const
{
    const double side = PreviewCarousel::kCardSide;
    return QRectF(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
}

// Scales and turns the card about its own centre, then shifts it sideways; QTransform applies the
// left factor first. With the shift last, the offset stays in flat widget points and is not bent
// by the perspective.
QTransform PreviewCardsView::cardTransform(int index) const
{
    const PreviewCarousel::Placement place =
        PreviewCarousel::placementAt(m_position.value(), index, int(m_cards.size()), m_centreScale.value());
    const QRectF card = cardRect();
    const QPointF centre = card.center();
    QTransform scale;
    scale.translate(centre.x(), centre.y());
    scale.scale(place.scale, place.scale);
    scale.translate(-centre.x(), -centre.y());
    const QTransform turn = projectiveYRotation(
        place.rotationY, centre, perspectiveDistance(card.size(), PreviewCarousel::kPerspective));
    return scale * turn * QTransform::fromTranslate(place.offsetX, 0);
}

QString PreviewCardsView::faceKey(int index, bool centre) const
{
    return m_cards.at(index).id + (centre ? QStringLiteral("#c") : QStringLiteral("#s"));
}

// Draws a face on first use and keeps it until setCards(). The reference points into m_faces,
// where a later insert may move the entry, so use it at once. The pixmap covers 276 + 2 * 44 = 364
// points a side, times the pixel ratio.
const QPixmap& PreviewCardsView::face(int index, bool centre)
{
    const Card& card = m_cards.at(index);
    const QString key = faceKey(index, centre);
    auto found = m_faces.find(key);
    if (found != m_faces.end())
        return *found;
    const double side = PreviewCarousel::kCardSide;
    const qreal dpr = devicePixelRatioF();
    QPixmap picture(QSize(int(std::ceil((side + 2 * kFaceMargin) * dpr)), int(std::ceil((side + 2 * kFaceMargin) * dpr))));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF rect(kFaceMargin, kFaceMargin, side, side);
    const FaceLook look = faceLook(centre);
    ShadowCache::shared().drawShadow(p, rect, PreviewCarousel::kCardRadius, look.shadow, look.shadowRadius,
                                     {0, look.shadowY});
    const QPainterPath shape = continuousRoundedRect(rect, PreviewCarousel::kCardRadius);
    // The clip is for the cover alone; the border is drawn after it is lifted.
    p.save();
    p.setClipPath(shape);
    paintCover(p, rect, card);
    p.restore();
    strokeInside(p, rect, PreviewCarousel::kCardRadius, QPen(look.border, look.borderWidth));
    p.end();
    return *m_faces.insert(key, picture);
}

void PreviewCardsView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int count = int(m_cards.size());
    QList<std::pair<double, int>> order;
    for (int i = 0; i < count; ++i) {
        const PreviewCarousel::Placement place =
            PreviewCarousel::placementAt(m_position.value(), i, count, m_centreScale.value());
        // Equal zIndex is split by the offset, which is at most 262 and so shifts the key by less
        // than 1. Cards at 0.6 and -1.4 steps both have zIndex 9; their keys 8.895 and 8.790 put
        // the nearer one on top.
        if (place.opacity > 0.001)
            order.append({place.zIndex - std::abs(place.offsetX) / 1000, i});
    }
    std::sort(order.begin(), order.end());
    const QRectF card = cardRect();
    const QRectF target = card.adjusted(-kFaceMargin, -kFaceMargin, kFaceMargin, kFaceMargin);
    // The card nearest the middle, folded into 0 to count - 1, so during a turn the centre face
    // changes over half-way between two cards.
    const int centre = count > 0 ? ((int(std::lround(m_position.value())) % count) + count) % count : 0;
    // The first frame on screen shows the page without the faces it has yet
    // to draw (tens of milliseconds); they follow at once. A picture taken
    // with grab() or render() (not painted into the window's backing store)
    // always has them, and faces drawn for it are not held back again.
    QBackingStore* screenFrame = window()->backingStore();
    const bool forScreen = screenFrame && p.paintEngine()->paintDevice() == screenFrame->paintDevice();
    const auto faceMissing = [&](const std::pair<double, int>& entry) {
        return !m_faces.contains(faceKey(entry.second, entry.second == centre));
    };
    // The flag is set before the return, so a frame is held back once at most. The timer is tied
    // to this view and is dropped if the view goes first.
    if (forScreen && !m_facesHeldBack && std::any_of(order.cbegin(), order.cend(), faceMissing)) {
        m_facesHeldBack = true;
        QTimer::singleShot(0, this, [this] { update(); });
        return;
    }
    for (const auto& [z, i] : order) {
        const PreviewCarousel::Placement place =
            PreviewCarousel::placementAt(m_position.value(), i, count, m_centreScale.value());
        p.setOpacity(place.opacity);
        drawProjected(p, face(i, i == centre), target, cardTransform(i));
    }
}

int PreviewCardsView::cardAt(QPointF point) const
{
    const int count = int(m_cards.size());
    int best = -1;
    double bestZ = -1e9;
    for (int i = 0; i < count; ++i) {
        const PreviewCarousel::Placement place =
            PreviewCarousel::placementAt(m_position.value(), i, count, m_centreScale.value());
        if (place.opacity <= 0.001)
            continue;
        const double z = place.zIndex - std::abs(place.offsetX) / 1000;
        // The depth key and the opacity limit must match paintEvent(), or a tap would pick another
        // card than the one on top. The shadow margin is not part of the hit area.
        if (z > bestZ && projectedContains(cardTransform(i), cardRect(), point)) {
            best = i;
            bestZ = z;
        }
    }
    return best;
}

void PreviewCardsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The disc sits 8 inside its button, so the 8 below puts the disc itself 12 from the edge.
    const int y = height() / 2 - m_previous->height() / 2;
    m_previous->move(kArrowInset - 8, y);
    m_next->move(width() - kArrowInset + 8 - m_next->width(), y);
}

void PreviewCardsView::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called: it ignores the press, and the release might then not come
    // here. A press of another button clears m_pressed and so cancels a left drag.
    m_pressAt = event->position();
    m_pressed = event->button() == Qt::LeftButton;
}

void PreviewCardsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    const QPointF moved = event->position() - m_pressAt;
    // The length in both directions tells a drag from a tap, but only the x part is reported. A
    // drag of 40 straight down is thus no tap, and swipeStep() gives 0 for it.
    if (std::hypot(moved.x(), moved.y()) >= PreviewCarousel::kSwipeThreshold) {
        Q_EMIT swiped(moved.x());
        return;
    }
    const int index = cardAt(m_pressAt);
    if (index >= 0)
        Q_EMIT cardTapped(index);
}

} // namespace halvane
