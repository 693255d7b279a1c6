/*
 * Lays out and paints a music card and fades its hover controls over the cover. All geometry
 * derives from cardRect(): the cover hangs from the card, the capsule and title row from the
 * cover, and the info strip from the title row, so moving or resizing the card moves everything
 * once layoutChildren() has run. Service and settings signals end in narrow update() calls, and
 * paintFace() redraws the parts touched. Hover, held buttons and rapid flipping meet in
 * updateOverlays(), which drives three animated opacities. The artwork painter is made by
 * rebuildForSize(), which must run before the first paint or signal.
 */
#include "widget/gallery_theme_view.h"

#include "model/time_text.h"
#include "widget/widget_hover_state.h"
#include "library/widget_settings.h"
#include "ui_kit/color_scheme.h"
#include "ui_kit/compositor_monitor.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/equalizer_bars_view.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/text_helpers.h"
#include "widget/card_controls.h"
#include "widget/cover_controls_overlay.h"
#include "widget/widget_metrics.h"
#include "widget/widget_quick_menu_button.h"
#include "widget/widget_services.h"

#include <QCursor>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <cmath>
#include <utility>

namespace halvane {

namespace {

using WidgetMetrics::kAlbumCardPadding;
using WidgetMetrics::kAlbumCardSpacing;

// These place the equalizer within the title row; nothing here resizes it to them.
constexpr double kEqualizerWidth = 26;
constexpr double kEqualizerHeight = 23;

// Callers widen their update area with this so that soft edges or shadows just outside the nominal
// shape are repainted too.
QRectF expanded(const QRectF& rect, double by)
{
    return rect.adjusted(-by, -by, by, by);
}

} // namespace

GalleryThemeView::GalleryThemeView(WidgetServices& music, WidgetSettings& settings, WidgetHoverState& hoverState,
                                   std::function<void()> onFlipCard, QWidget* parent)
    : QWidget(parent)
    , m_music(music)
    , m_settings(settings)
    , m_hoverState(hoverState)
    , m_onFlipCard(std::move(onFlipCard))
{
    // The area outside the rounded card must stay see-through, since the card's shadow is blended
    // into it.
    setAttribute(Qt::WA_TranslucentBackground);
    m_controls = new CoverControlsOverlay(music, this);
    m_controlsFade = new QGraphicsOpacityEffect(m_controls);
    m_controls->setGraphicsEffect(m_controlsFade);
    // The parameter onFlipCard was moved from in the initializer list, so only the member still
    // holds the callback here.
    m_quickMenu = new WidgetQuickMenuButton(settings, m_onFlipCard, this);
    m_equalizer = CardControls::makeEqualizer(
        music,
        {.playing = [this] { return m_music.isPlaying(); },
         .style = &m_settings,
         .onTap = [this] { equalizerTapped(); },
         .paintScale = 1.0},
        this);

    m_capsuleOpacity.setOnChange([this] { update(expanded(capsuleRect(), 2).toAlignedRect()); });
    // Each step of the fade comes back through updateOverlays() to reach the opacity effect and
    // the panel's visibility. Passing false keeps a step from starting another fade.
    m_controlsOpacity.setOnChange([this] { updateOverlays(false); });
    m_menuOpacity.setOnChange([this] {
        const double opacity = m_menuOpacity.value();
        m_quickMenu->setOpacity(opacity);
        m_quickMenu->setVisible(opacity > 0);
        // The face, not the button, paints the button's shadow, so the area around the button has
        // to be repainted along with each change of opacity.
        update(expanded(QRectF(m_quickMenu->geometry()), 10).toAlignedRect());
    });

    connect(&hoverState, &WidgetHoverState::isHoveredChanged, this, [this] { updateOverlays(true); });
    // The pointer left while the menu held it: no leave event comes.
    connect(m_quickMenu, &WidgetQuickMenuButton::menuClosed, this, [this] {
        m_hoverState.setHovered(window()->frameGeometry().contains(QCursor::pos()));
    });
    // The handlers reach the artwork through m_artwork each time instead of capturing the pointer,
    // because rebuildForSize() may replace the painter while these connections live on.
    connect(&music, &WidgetServices::rapidFlippingChanged, this, [this] {
        m_artwork->sync();
        updateOverlays(true);
    });
    connect(m_controls, &CoverControlsOverlay::buttonPressedChanged, this, [this] { updateOverlays(true); });
    connect(&music, &WidgetServices::flipTriggered, this, [this] { m_artwork->sync(); });
    connect(&music, &WidgetServices::nowPlayingChanged, this, &GalleryThemeView::onNowPlaying);
    connect(&music, &WidgetServices::positionChanged, this, &GalleryThemeView::onPosition);
    connect(&music, &WidgetServices::artworkRevisionChanged, this, qOverload<>(&QWidget::update));
    // The cover's glow is cut to the card while no compositor runs.
    connect(&CompositorMonitor::shared(), &CompositorMonitor::activeChanged, this, qOverload<>(&QWidget::update));
    connect(&settings, &WidgetSettings::sizeRawChanged, this, &GalleryThemeView::rebuildForSize);
    // The list compiles only while these signals share one signature. The size signal is handled
    // apart because it may also need a new artwork painter.
    for (const auto signal : {&WidgetSettings::cornerRadiusChanged, &WidgetSettings::finishRawChanged,
                              &WidgetSettings::enableAmbientGlowChanged, &WidgetSettings::backdropRawChanged,
                              &WidgetSettings::eqStyleRawChanged}) {
        connect(&settings, signal, this, [this] {
            layoutChildren();
            updateEqualizerPill();
            update();
            m_equalizer->update();
        });
    }
    // Order matters: rebuildForSize() makes the artwork and places the children, and the overlays
    // are then set without a fade so that the card does not open with an animation.
    updateEqualizerPill();
    rebuildForSize();
    updateOverlays(false);
}

GalleryThemeView::~GalleryThemeView() = default;

// Keeps the artwork painter, and whatever state it holds, unless the cover's side really changed.
// A new painter needs its own change callback, or its repaint requests would go nowhere. The exact
// comparison of doubles works because both sides come from the same calculation for a given size.
void GalleryThemeView::rebuildForSize()
{
    const double side = coverSide();
    if (!m_artwork || m_artwork->side() != side) {
        m_artwork = std::make_unique<AlbumArtworkPainter>(m_music, m_settings, side);
        m_artwork->setOnChange([this] { update(m_artwork->paintBounds(coverRect().topLeft()).toAlignedRect()); });
    }
    layoutChildren();
    update();
}

double GalleryThemeView::coverSide() const
{
    return WidgetMetrics::albumCoverSide(WidgetMetrics::sizeFromRaw(m_settings.sizeRaw()));
}

// An empty origin returns the card to the centre of the widget. The children are separate widgets
// placed by absolute position, so they must be moved along with the painted parts.
void GalleryThemeView::setCardOrigin(std::optional<QPointF> origin)
{
    m_cardOrigin = origin;
    layoutChildren();
    update();
}

QRectF GalleryThemeView::cardRect() const
{
    const QSizeF size = WidgetMetrics::albumCardSize(WidgetMetrics::sizeFromRaw(m_settings.sizeRaw()));
    if (m_cardOrigin)
        return {*m_cardOrigin, size};
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

QRectF GalleryThemeView::coverRect() const
{
    const QRectF card = cardRect();
    const double side = coverSide();
    return {card.left() + kAlbumCardPadding, card.top() + kAlbumCardPadding, side, side};
}

// For a cover 176 wide, the capsule is 176 - 2 * 12 = 152 wide, and its top lies 10 + 3 = 13 above
// the cover's bottom edge.
QRectF GalleryThemeView::capsuleRect() const
{
    const QRectF cover = coverRect();
    return {cover.left() + kCapsuleInset, cover.bottom() - kCapsuleBottom - kCapsuleHeight,
            cover.width() - 2 * kCapsuleInset, kCapsuleHeight};
}

QRectF GalleryThemeView::titleRowRect() const
{
    const QRectF cover = coverRect();
    const double height = WidgetMetrics::albumTitleLineHeight() + WidgetMetrics::kAlbumTitleSpacing
        + WidgetMetrics::kAlbumSubtitleLineHeight;
    return {cover.left(), cover.bottom() + kAlbumCardSpacing, cover.width(), height};
}

QRectF GalleryThemeView::infoStripRect() const
{
    const QRectF title = titleRowRect();
    const double height = WidgetMetrics::kAlbumInfoLineHeight + 2 * WidgetMetrics::kAlbumInfoPaddingV;
    return {title.left(), title.bottom() + kAlbumCardSpacing, title.width(), height};
}

void GalleryThemeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void GalleryThemeView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // palette() here depends on the colour scheme, and the equalizer keeps a copy of the colour it
    // was given, so that must be handed over again before repainting.
    if (event->type() == QEvent::PaletteChange) {
        updateEqualizerPill();
        update();
    }
}

void GalleryThemeView::updateEqualizerPill()
{
    // The pill stands on the card, whose darkness may differ from the
    // system's scheme ("暗夜玻璃" under a light one).
    if (m_equalizer)
        m_equalizer->setPrimaryColor(palette().primary);
}

// Must run after any change to the card's size or position, or to the corner radius. Painting
// depends on it too: titleTextRect() ends at the equalizer's actual left edge, so a stale position
// would cut the title at the wrong place.
void GalleryThemeView::layoutChildren()
{
    const QRectF cover = coverRect();
    const double panel = CoverControlsOverlay::panelHeight();
    // toAlignedRect() rounds outward, so the panel covers the cover's whole bottom strip even when
    // the cover lies on fractional coordinates.
    m_controls->setGeometry(QRectF(cover.left(), cover.bottom() - panel, cover.width(), panel).toAlignedRect());
    m_controls->setCornerRadius(AlbumCardModel::coverCornerRadius(cover.width(), m_settings.cornerRadius()));
    m_quickMenu->move(qRound(cover.right() - kQuickMenuInset - WidgetQuickMenuButton::kSide),
                      qRound(cover.top() + kQuickMenuInset));
    const QRectF title = titleRowRect();
    // With the title row ending at x = 300, the equalizer starts at 300 - 3 - 26 = 271, and the
    // title text then ends at 267.
    m_equalizer->move(qRound(title.right() - kTitleRowPadding - kEqualizerWidth),
                      qRound(title.center().y() - kEqualizerHeight / 2));
}

// Works out which overlays should show and moves the opacities there, then applies the present
// opacity to the child widgets. The last part runs on each call, even when the target is
// unchanged, because the fade steps depend on it.
void GalleryThemeView::updateOverlays(bool animated)
{
    // A held control keeps the panel up until it is released.
    const bool hovered = m_hoverState.isHovered() || m_controls->isButtonPressed();
    const auto overlays = AlbumCardModel::overlayVisibility(hovered, m_music.isRapidFlipping());
    // Comparing with the stored target keeps repeated hover or press signals from restarting a
    // fade already under way.
    if (animated && overlays != m_overlays) {
        m_overlays = overlays;
        const EaseCurve fade = EaseCurve::easeOut(kHoverFadeSeconds);
        m_capsuleOpacity.animateTo(overlays.progressCapsule ? 1 : 0, fade);
        m_controlsOpacity.animateTo(overlays.controls ? 1 : 0, fade);
        m_menuOpacity.animateTo(overlays.quickMenu ? 1 : 0, fade);
    } else if (!animated && !m_controlsOpacity.isAnimating() && overlays != m_overlays) {
        m_overlays = overlays;
        m_capsuleOpacity.setImmediately(overlays.progressCapsule ? 1 : 0);
        m_controlsOpacity.setImmediately(overlays.controls ? 1 : 0);
        m_menuOpacity.setImmediately(overlays.quickMenu ? 1 : 0);
    }
    const double opacity = m_controlsOpacity.value();
    m_controlsFade->setOpacity(opacity);
    // An enabled graphics effect renders the panel through an offscreen picture, which is needless
    // work once it is fully opaque.
    m_controlsFade->setEnabled(opacity < 1);
    // The panel must not be hidden under a held button, even at zero opacity, or the press would
    // lose its widget.
    m_controls->setVisible(opacity > 0 || m_controls->isButtonPressed());
    const bool menuShown = m_menuOpacity.value() > 0;
    m_quickMenu->setOpacity(m_menuOpacity.value());
    m_quickMenu->setVisible(menuShown);
    m_controls->setTimes(times());
}

// The capsule and the controls both take their times from here, so they show the same position for
// the same track.
PlaybackTimes::Clock GalleryThemeView::times() const
{
    return PlaybackTimes::widgetTimes(m_music.libraryBackend(), m_music.playerReading(), m_music.currentTrack());
}

void GalleryThemeView::onNowPlaying()
{
    m_artwork->sync();
    m_controls->setTimes(times());
    update();
}

void GalleryThemeView::onPosition()
{
    const PlaybackTimes::Clock clock = times();
    m_controls->setTimes(clock);
    // The capsule repaints when its fill moves by a device pixel, not on
    // every tick of the clock.
    const double fill = std::round(capsuleRect().width() * playbackProgress(clock.time, clock.duration)
                                   * devicePixelRatioF());
    // The new fill is stored even while the capsule is hidden. Nothing is lost by skipping that
    // repaint, because the fade back in repaints the capsule with fresh times.
    if (fill != std::exchange(m_capsuleFill, fill) && m_capsuleOpacity.value() > 0)
        update(expanded(capsuleRect(), 2).toAlignedRect());
    // The info strip follows the lyric line, which moves with the position.
    const QString info = AlbumCardModel::infoLine(m_music.currentTrack());
    // m_infoText is what paintInfoStrip() last drew, and it is not updated here. Until the strip
    // has really been painted, each tick therefore asks again.
    if (info != m_infoText)
        update(expanded(infoStripRect(), 2).toAlignedRect());
}

void GalleryThemeView::equalizerTapped()
{
    CardControls::equalizerTapped(m_settings, m_music);
}

// This hides QWidget::palette(): inside the class a plain palette() gives the card's colours, not
// Qt's. The backdrop setting is weighed together with the system scheme, so the card may be dark
// while the system is light.
AlbumCardModel::Palette GalleryThemeView::palette() const
{
    return AlbumCardModel::palette(AlbumCardModel::isDarkBackdrop(m_settings.backdropRaw(), ColorScheme::isDark()));
}

void GalleryThemeView::paintEvent(QPaintEvent* event)
{
    // While a record plays, small parts repaint many times a second (the
    // equalizer, the progress capsule, the lyric line): the card comes from
    // its cached picture and the texts are drawn only where they are touched.
    const QRectF dirty = event->rect();
    QPainter painter(this);
    paintFace(painter, dirty);
    // What lies beneath the equalizer changed: it gets a fresh backdrop, so
    // that its own frames repaint nothing but its rectangle.
    const QRect bars = m_equalizer->geometry();
    if (dirty.intersects(bars)) {
        const qreal dpr = devicePixelRatioF();
        QPixmap backdrop(bars.size() * dpr);
        backdrop.setDevicePixelRatio(dpr);
        backdrop.fill(Qt::transparent);
        QPainter beneath(&backdrop);
        // Moves the face so that the equalizer's top left corner lands at the picture's origin.
        // Child widgets are not part of paintFace(), so the bars themselves do not end up in their
        // own backdrop.
        beneath.translate(-bars.topLeft());
        paintFace(beneath, QRectF(bars));
        beneath.end();
        m_equalizer->setBackdrop(backdrop);
    }
}

// Serves both the screen and the equalizer's backdrop, so it must depend only on the painter and
// `dirty`. A part that is touched is drawn whole and relies on the painter's clip or the picture's
// edge to cut it. The order is the stacking order: card, cover, capsule, button shadow, then
// texts.
void GalleryThemeView::paintFace(QPainter& painter, const QRectF& dirty)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const AlbumCardModel::Palette colors = palette();
    const qreal dpr = devicePixelRatioF();
    // The source rectangle is in the picture's own pixels, while the target is in widget units. At
    // a scale of 2, a dirty area at (10, 20) sized 30 by 40 reads from (20, 40) sized 60 by 80.
    painter.drawPixmap(dirty, cardLayer(colors, dpr), QRectF(dirty.topLeft() * dpr, dirty.size() * dpr));
    if (dirty.intersects(m_artwork->paintBounds(coverRect().topLeft())))
        m_artwork->paint(painter, coverRect().topLeft(), continuousRoundedRect(cardRect(), kCardRadius));
    if (dirty.intersects(capsuleRect()))
        paintCapsule(painter);
    // Painted beneath the button at the same opacity, so the shadow and the button fade together;
    // a hidden button casts none.
    WidgetQuickMenuButton::paintShadow(painter, QRectF(m_quickMenu->geometry()),
                                       m_quickMenu->isVisible() ? m_menuOpacity.value() : 0);
    if (dirty.intersects(titleTextRect()))
        paintTitleRow(painter, colors);
    if (dirty.intersects(infoStripRect()))
        paintInfoStrip(painter, colors);
}

const QPixmap& GalleryThemeView::cardLayer(const AlbumCardModel::Palette& colors, qreal dpr)
{
    const QRectF card = cardRect();
    // The key must name everything paintCard() depends on, or an outdated picture would be reused.
    // The dark flag stands for all the colours, because palette() picks them by that flag alone; a
    // colour that varied in another way would have to be added.
    const QString key = QStringLiteral("%1|%2|%3x%4|%5,%6,%7x%8")
                            .arg(colors.dark)
                            .arg(dpr)
                            .arg(width())
                            .arg(height())
                            .arg(card.x())
                            .arg(card.y())
                            .arg(card.width())
                            .arg(card.height());
    // The null test lets a picture that could not be made, such as one for an empty widget, be
    // tried again under the same key.
    if (key != m_cardLayerKey || m_cardLayer.isNull()) {
        m_cardLayer = QPixmap(size() * dpr);
        m_cardLayer.setDevicePixelRatio(dpr);
        m_cardLayer.fill(Qt::transparent);
        QPainter painter(&m_cardLayer);
        painter.setRenderHint(QPainter::Antialiasing);
        paintCard(painter, colors);
        m_cardLayerKey = key;
    }
    return m_cardLayer;
}

void GalleryThemeView::paintCard(QPainter& painter, const AlbumCardModel::Palette& colors)
{
    const QRectF card = cardRect();
    // The shadow goes first so that the card's fill covers its inner part; the border is last so
    // that the fill does not cover it.
    ShadowCache::shared().drawShadow(painter, card, kCardRadius, colors.shadow, kShadowRadius, {0, kShadowOffsetY});
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, colors.cardTop);
    fill.setColorAt(1, colors.cardBottom);
    painter.fillPath(continuousRoundedRect(card, kCardRadius), fill);
    QLinearGradient border(card.topLeft(), card.bottomLeft());
    border.setColorAt(0, colors.borderTop);
    border.setColorAt(1, colors.borderBottom);
    strokeInside(painter, card, kCardRadius, QPen(QBrush(border), kBorderWidth));
}

void GalleryThemeView::paintCapsule(QPainter& painter)
{
    const double opacity = m_capsuleOpacity.value();
    if (opacity <= 0)
        return;
    // Opacity is painter state, and the shadow and texts are painted next with the same painter,
    // so it must be restored.
    painter.save();
    painter.setOpacity(opacity);
    const QRectF capsule = capsuleRect();
    painter.fillPath(capsulePath(capsule), QColor::fromRgbF(1, 1, 1, 0.28f));
    const PlaybackTimes::Clock clock = times();
    const double fill = capsule.width() * playbackProgress(clock.time, clock.duration);
    // At zero progress only the faint track is drawn. Otherwise the fill is a capsule of its own,
    // so its moving end is rounded as well.
    if (fill > 0)
        painter.fillPath(capsulePath(QRectF(capsule.left(), capsule.top(), fill, capsule.height())), Qt::white);
    painter.restore();
}

QRectF GalleryThemeView::titleTextRect() const
{
    // Left of the equalizer, which draws itself.
    const QRectF row = titleRowRect();
    const double right = m_equalizer->geometry().left() - 4;
    return {row.left() + kTitleRowPadding, row.top(), right - row.left() - kTitleRowPadding, row.height()};
}

void GalleryThemeView::paintTitleRow(QPainter& painter, const AlbumCardModel::Palette& colors)
{
    const TrackInfo track = m_music.currentTrack();
    const QRectF text = titleTextRect();
    painter.setPen(colors.title);
    painter.setFont(uiFont(kTitleFontSize, QFont::Bold));
    // The title and subtitle are elided within the same text width, so a long name ends before the
    // equalizer instead of running beneath it.
    drawElidedText(painter, QRectF(text.left(), text.top(), text.width(), WidgetMetrics::albumTitleLineHeight()),
                   track.title, Qt::ElideRight);
    painter.setPen(colors.subtitle);
    painter.setFont(uiFont(kSubtitleFontSize, QFont::Medium));
    const double subtitleTop = text.top() + WidgetMetrics::albumTitleLineHeight() + WidgetMetrics::kAlbumTitleSpacing;
    drawElidedText(painter, QRectF(text.left(), subtitleTop, text.width(), WidgetMetrics::kAlbumSubtitleLineHeight),
                   AlbumCardModel::artistAlbumLine(track), Qt::ElideRight);
}

void GalleryThemeView::paintInfoStrip(QPainter& painter, const AlbumCardModel::Palette& colors)
{
    const QRectF strip = infoStripRect();
    const QPainterPath shape = continuousRoundedRect(strip, kInfoRadius);
    painter.fillPath(shape, colors.infoFill);
    strokeInside(painter, strip, kInfoRadius, QPen(colors.infoBorder, kInfoBorderWidth));
    // Records the line as it is drawn; onPosition() compares against it to decide whether the
    // strip needs repainting.
    m_infoText = AlbumCardModel::infoLine(m_music.currentTrack());
    painter.setPen(colors.infoText);
    painter.setFont(uiFont(kInfoFontSize, QFont::Medium));
    drawElidedText(painter, strip.adjusted(kInfoPaddingH, 0, -kInfoPaddingH, 0), m_infoText, Qt::ElideRight);
}

} // namespace halvane
