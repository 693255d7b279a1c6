/*
 * Paints the strip by hand (shadow, material, tint, border, cover, title and second line) and lays
 * real child widgets over it for the equalizer and the hover controls. Hovering or rapid flipping
 * sets m_showControls, which picks the layout, while m_controlsOpacity runs separately and
 * cross-fades the painted line with the controls row. Signals from the services and settings
 * mostly end in a repaint, and paintEvent reads the current track and colours anew. The geometry
 * methods all derive from stripRect(), so painting, child placement and repaint areas agree.
 */
#include "widget/compact_theme_view.h"

#include "widget/widget_hover_state.h"
#include "model/track_info.h"
#include "library/widget_settings.h"
#include "ui_kit/blur_behind.h"
#include "ui_kit/color_scheme.h"
#include "ui_kit/compositor_monitor.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"
#include "widget/album_card_model.h"
#include "ui_kit/equalizer_bars_view.h"
#include "widget/card_controls.h"
#include "widget/widget_metrics.h"
#include "widget/widget_services.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

namespace halvane {

namespace {

constexpr double kHoldIconSize = 11;
constexpr double kHoldHitSize = 22;
constexpr double kControlsSpacing = 10;
constexpr double kQuoteSymbolSize = 11;
constexpr double kAmbientOpacity = 0.16;
constexpr double kBorderOpacity = 0.18;
constexpr double kShadowOpacity = 0.32;
constexpr double kShadowRadius = 16;
constexpr double kShadowOffsetY = 8;

QWidget* makeLyricsButton(std::function<void()> onFlipCard, QWidget* parent)
{
    auto* button = new PaintedButton(parent);
    button->setFixedSize(qRound(kHoldHitSize), qRound(kHoldHitSize));
    button->setToolTipText(CompactThemeView::kLyricsToolTip);
    button->setPainter([](QPainter& painter, const QRectF& bounds, PaintedButton::State) {
        drawSymbol(painter, Symbol::TextQuote, bounds.center(), kQuoteSymbolSize, QFont::Normal,
                   QColor::fromRgbF(1, 1, 1, 0.8f));
    });
    QObject::connect(button, &PaintedButton::clicked, button, [onFlipCard = std::move(onFlipCard)] {
        if (onFlipCard)
            onFlipCard();
    });
    return button;
}

} // namespace

std::optional<QString> CompactThemeView::secondLineText(const TrackInfo& track, bool hovered, bool rapidFlipping)
{
    if (hovered || rapidFlipping)
        return std::nullopt;
    const QString lyric = track.currentLyricText();
    // Without a current lyric the artist stands in. The result holds a value even if that is
    // empty, as nullopt is kept for the controls taking the line's place.
    return lyric.isEmpty() ? track.artist : lyric;
}

CompactThemeView::CompactThemeView(WidgetServices& music, WidgetSettings& settings, WidgetHoverState& hoverState,
                                   std::function<void()> onFlipCard, QWidget* parent)
    : QWidget(parent)
    , m_music(music)
    , m_settings(settings)
    , m_hoverState(hoverState)
    , m_artwork(music, settings, kCoverSide)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The row, its effect and the equalizer must exist before updateSecondLine() runs at the end
    // of the constructor, because it dereferences the row and the effect, and on a layout change
    // the equalizer too.
    m_controls = makeControlsRow(std::move(onFlipCard));
    m_controlsFade = new QGraphicsOpacityEffect(m_controls);
    // The row takes ownership of the effect, so m_controlsFade is valid only as long as the row
    // is.
    m_controls->setGraphicsEffect(m_controlsFade);
    m_equalizer = CardControls::makeEqualizer(
        music,
        {.playing = [this] { return m_music.isPlaying(); },
         .style = &m_settings,
         .onTap = [this] { CardControls::equalizerTapped(m_settings, m_music); },
         .paintScale = kEqualizerScale,
         .primary = Qt::white},   // the strip is dark in either scheme
        this);

    // An artwork change repaints just the area the cover's painter reports for its position, not
    // the whole strip.
    m_artwork.setOnChange([this] { update(m_artwork.paintBounds(coverRect().topLeft()).toAlignedRect()); });
    m_controlsOpacity.setOnChange([this] { applyControlsOpacity(); });
    connect(&hoverState, &WidgetHoverState::isHoveredChanged, this, [this] { updateSecondLine(true); });
    connect(&music, &WidgetServices::rapidFlippingChanged, this, [this] {
        m_artwork.sync();
        updateSecondLine(true);
    });
    connect(&music, &WidgetServices::flipTriggered, this, [this] { m_artwork.sync(); });
    connect(&music, &WidgetServices::nowPlayingChanged, this, [this] {
        m_artwork.sync();
        update();
    });
    connect(&music, &WidgetServices::positionChanged, this, &CompactThemeView::onPosition);
    connect(&music, &WidgetServices::artworkRevisionChanged, this, qOverload<>(&QWidget::update));
    // The cover's glow is cut to the card while no compositor runs.
    connect(&CompositorMonitor::shared(), &CompositorMonitor::activeChanged, this, qOverload<>(&QWidget::update));
    for (const auto signal : {&WidgetSettings::cornerRadiusChanged, &WidgetSettings::finishRawChanged,
                              &WidgetSettings::enableAmbientGlowChanged, &WidgetSettings::eqStyleRawChanged}) {
        connect(&settings, signal, this, [this] {
            update();
            m_equalizer->update();
        });
    }
    // The first state is set without a fade, so a strip created under the pointer starts with its
    // controls fully shown.
    updateSecondLine(false);
}

CompactThemeView::~CompactThemeView() = default;

QWidget* CompactThemeView::makeControlsRow(std::function<void()> onFlipCard)
{
    auto* row = new QWidget(this);
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(kControlsSpacing));
    layout->addWidget(CardControls::makeHoldFlipButton(m_music, -1, kHoldIconSize, kHoldHitSize, row));
    layout->addWidget(CardControls::makePlayPauseButton(
        m_music, {.diameter = 24, .symbolSize = 11.5, .fillOpacity = 0.18, .ringOpacity = 0}, row));
    layout->addWidget(CardControls::makeHoldFlipButton(m_music, +1, kHoldIconSize, kHoldHitSize, row));
    // The stretch takes the spare width, which keeps the transport buttons at the left and pushes
    // the lyrics button to the right edge.
    layout->addStretch(1);
    layout->addWidget(makeLyricsButton(std::move(onFlipCard), row));
    return row;
}

QRectF CompactThemeView::stripRect() const
{
    const QSizeF size = WidgetMetrics::kCompactStripSize;
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

QRectF CompactThemeView::coverRect() const
{
    const QRectF strip = stripRect();
    return {strip.left() + kPaddingH, strip.center().y() - kCoverSide / 2, kCoverSide, kCoverSide};
}

QRectF CompactThemeView::secondLineRect() const
{
    const QRectF strip = stripRect();
    const double left = coverRect().right() + kSpacing;
    // The column of title, gap and second line is centred as a whole, so its height moves both
    // lines. With the text it is 19 + 4 + 15 = 38 and the line starts 4 below the strip's centre;
    // with the controls it is 19 + 4 + 24 = 47 and the line starts 0.5 above it. The title rises
    // by 4.5 in that change.
    const double lineHeight = m_showControls ? kControlsHeight : kLineHeight;
    const double columnHeight = kTitleHeight + kColumnSpacing + lineHeight;
    const double top = strip.center().y() - columnHeight / 2 + kTitleHeight + kColumnSpacing;
    return {left, top, strip.right() - kPaddingH - left, lineHeight};
}

QRect CompactThemeView::fadeArea() const
{
    // From the column's top (title) to its lowest line in either layout.
    const QRectF strip = stripRect();
    // The column is taken over the strip's full height, so the area holds for both layouts and
    // need not be recomputed when the title shifts.
    const double left = coverRect().right() + kSpacing;
    const QRectF column(left, strip.top(), strip.right() - left, strip.height());
    return column.toAlignedRect().united(m_controls->geometry()).adjusted(-2, -2, 2, 2);
}

bool CompactThemeView::controlsShown() const
{
    return m_showControls;
}

void CompactThemeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void CompactThemeView::layoutChildren()
{
    const QRectF line = secondLineRect();
    // The row keeps its full height in both layouts, centred on the line. Over the 15-high text
    // line it reaches 4.5 beyond the top and bottom, which lets it go on fading out after the
    // layout has switched back.
    m_controls->setGeometry(QRectF(line.left(), line.center().y() - kControlsHeight / 2, line.width(),
                                   kControlsHeight).toAlignedRect());
    const double titleTop = line.top() - kColumnSpacing - kTitleHeight;
    // The equalizer is right-aligned with the line and centred on the title, so it moves with the
    // title when the layout changes.
    m_equalizer->move(qRound(line.right() - m_equalizer->width()),
                      qRound(titleTop + kTitleHeight / 2 - m_equalizer->height() / 2.0));
}

void CompactThemeView::updateSecondLine(bool animated)
{
    const bool show = m_hoverState.isHovered() || m_music.isRapidFlipping();
    if (show != m_showControls) {
        // The flag is set before the layout runs, because secondLineRect() reads it. The whole
        // strip is then repainted, as the title moves as well.
        m_showControls = show;
        layoutChildren();
        update();
    }
    if (animated)
        m_controlsOpacity.animateTo(show ? 1 : 0, EaseCurve::easeOut(kHoverFadeSeconds));
    else
        m_controlsOpacity.setImmediately(show ? 1 : 0);
    // The value may already stand at its target (a new strip, not hovered),
    // which reports no change: the row still takes its state now.
    applyControlsOpacity();
}

void CompactThemeView::applyControlsOpacity()
{
    // The row fades over the line it replaces: repaint all the fade
    // touches, before and after the row's visibility changes.
    update(fadeArea());
    const double opacity = m_controlsOpacity.value();
    m_controlsFade->setOpacity(opacity);
    // At full opacity there is nothing to blend, and with the effect disabled the row paints
    // directly.
    m_controlsFade->setEnabled(opacity < 1);
    // The row stays visible, and so clickable, until the fade-out reaches 0; only then is it
    // hidden.
    m_controls->setVisible(opacity > 0);
    update(fadeArea());
}

void CompactThemeView::onPosition()
{
    // m_showControls already covers both hovering and rapid flipping, hence the fixed false. While
    // the controls are up the result is empty and position ticks cause no repaint here.
    const auto text = secondLineText(m_music.currentTrack(), m_showControls, false);
    // m_lineText is the text last painted, so ticks within the same lyric line cost only this
    // comparison.
    if (text && *text != m_lineText)
        update(secondLineRect().toAlignedRect().adjusted(-2, -2, 2, 2));
}

QPainterPath CompactThemeView::backdropShape() const
{
    return continuousRoundedRect(stripRect(), kCornerRadius);
}

void CompactThemeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRectF strip = stripRect();
    ShadowCache::shared().drawShadow(painter, strip, kCornerRadius, QColor::fromRgbF(0, 0, 0, kShadowOpacity),
                                     kShadowRadius, {0, kShadowOffsetY});
    const QPainterPath shape = backdropShape();
    // Over a blurred desktop the material lets more of it through.
    paintMaterial(painter, shape, BlurBehind::isOffered() ? Material::Thin : Material::Dark, true);
    QColor ambient = m_music.ambientColor();
    // This replaces the colour's own alpha, so the tint has the same strength whatever colour the
    // services supply.
    ambient.setAlphaF(float(kAmbientOpacity));
    painter.fillPath(shape, ambient);
    strokeInside(painter, strip, kCornerRadius, QPen(QColor::fromRgbF(1, 1, 1, kBorderOpacity), 1));

    m_artwork.paint(painter, coverRect().topLeft(), shape);

    const TrackInfo track = m_music.currentTrack();
    const QRectF line = secondLineRect();
    const double titleTop = line.top() - kColumnSpacing - kTitleHeight;
    // The title is elided 4 pixels short of the equalizer's actual position, so this relies on
    // layoutChildren() having placed it.
    const double titleRight = m_equalizer->geometry().left() - 4;
    painter.setPen(Qt::white);
    painter.setFont(uiFont(kTitleFontSize, QFont::DemiBold));
    drawElidedText(painter, QRectF(line.left(), titleTop, titleRight - line.left(), kTitleHeight), track.title,
                   Qt::ElideRight);

    // The text is the complement of the row: with the controls at 0.25 it is painted at 0.75. At
    // full controls opacity it is skipped and m_lineText keeps its earlier value.
    const double textOpacity = 1 - m_controlsOpacity.value();
    // Both flags are passed as false because the text is still needed while it fades under the
    // incoming controls; its opacity decides whether it shows.
    if (const auto text = secondLineText(track, false, false); textOpacity > 0 && text) {
        m_lineText = *text;
        // The painter's opacity multiplies the pen's alpha, so halfway through the fade the text
        // stands at 0.5 x 0.76 = 0.38. It is set for the last drawing step and needs no reset.
        painter.setOpacity(textOpacity);
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.76f));
        painter.setFont(uiFont(kLineFontSize, QFont::Medium));
        // The text keeps its own height around the line's centre, so it stays level with the
        // middle of the row during the cross-fade.
        const QRectF textRect(line.left(), line.center().y() - kLineHeight / 2, line.width(), kLineHeight);
        drawElidedText(painter, textRect, m_lineText, Qt::ElideRight);
    }
}

} // namespace halvane
