/*
 * Draws the island and turns clicks on it into playback commands. Signals from the shared state
 * and the music services start animations, whose callbacks place the equalizers, repaint and
 * announce a new outline. One expansion value drives the size, corners, shadow and the cross-fade
 * between collapsed row and panel; a separate opacity dims the whole island. Controls are laid out
 * in the full-size panel, not in the moving island, and painting, taps and tooltips share those
 * rectangles. The equalizers are child widgets, so they are shown or hidden instead of faded with
 * the rest.
 */
#include "widget/notch_island_view.h"

#include "model/time_text.h"
#include "model/color_hex.h"
#include "model/track_info.h"
#include "platform/app_notifications.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"
#include "ui_kit/equalizer_bars_view.h"
#include "widget/card_controls.h"
#include "widget/cover_fill.h"
#include "widget/notch_island_shape.h"
#include "widget/notch_island_state.h"
#include "widget/widget_notifications.h"
#include "widget/widget_services.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace halvane {

namespace {

constexpr Spring::Params kIslandSpring{0.34, 0.8};
// The heights, spacing and padding here are summed in expandedTop() and stacked again in
// controlRect(); a new row has to be added in both.
constexpr double kHeaderHeight = 56;
constexpr double kProgressHeight = 12;
constexpr double kTransportHeight = 30;
constexpr double kColumnSpacing = 10;
constexpr double kBottomPadding = 8;
constexpr double kTimeWidth = 28;
constexpr double kBarHeight = 3.5;
constexpr double kTransportSpacing = 28;
constexpr double kTransportIconHit = 26;

// Does not limit t: from 28 to 152, a t of 1.1 gives 164.4. Callers that need a bounded result
// clamp t first.
double lerp(double from, double to, double t)
{
    return from + (to - from) * t;
}

QColor blackAt(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

QColor whiteAt(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

} // namespace

// Keeps references to both arguments, so they must outlive the view. Starting from the current
// track's id means that the first update for the same track triggers no peek.
NotchIslandView::NotchIslandView(WidgetServices& music, NotchIslandState& state, QWidget* parent)
    : QWidget(parent)
    , m_music(music)
    , m_state(state)
    , m_trackId(music.currentTrack().id)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    const auto playing = [this] { return reading().playing; };
    m_collapsedBars = CardControls::makeEqualizer(music, {.playing = playing, .style = {}, .onTap = {}, .paintScale = 0.68, .primary = Qt::white}, this);
    m_panelBars = CardControls::makeEqualizer(music, {.playing = playing, .style = {}, .onTap = {}, .paintScale = 0.72, .primary = Qt::white}, this);
    // The bars lie on top of the island; without this they would take the clicks and hovers meant
    // for it.
    for (QWidget* bars : {m_collapsedBars, m_panelBars})
        bars->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The starting values are set before the callbacks are installed, so construction neither
    // animates nor emits outlineChanged.
    m_expansion.setImmediately(state.isExpanded() ? 1 : 0);
    m_opacity.setImmediately(NotchIslandModel::isIdleHidden(reading().playing, state.isExpanded(),
                                                            state.isSneakPeeking(), state.hasHardwareNotch())
                                 ? NotchIslandModel::kIdleOpacity
                                 : 1);
    m_expansion.setOnChange([this] {
        layoutBars();
        update();
        Q_EMIT outlineChanged();
    });
    m_opacity.setOnChange([this] {
        update();
        Q_EMIT outlineChanged();
    });
    m_line = NotchIslandModel::collapsedLine(music.currentTrack(), reading().time);
    m_lineFade.setOnChange([this] {
        // The old line is dropped once the new one is fully in, which is what makes fadingLine()
        // empty again.
        if (m_lineFade.value() >= 1)
            m_previousLine.clear();
        update();
    });
    // The three signals have the same type, so one loop connects them to one slot, which reads the
    // whole state afresh whichever of them fired.
    for (const auto signal : {&NotchIslandState::isExpandedChanged, &NotchIslandState::isSneakPeekingChanged,
                              &NotchIslandState::geometryChanged})
        connect(&state, signal, this, &NotchIslandView::onStateChanged);
    connect(&music, &WidgetServices::nowPlayingChanged, this, &NotchIslandView::onNowPlaying);
    // A position change can alter the lyric line and the progress bar but not the outline, so
    // neither the bars nor the idle fade are touched.
    connect(&music, &WidgetServices::positionChanged, this, [this] {
        updateCollapsedLine();
        update();
    });
    connect(&music, &WidgetServices::artworkRevisionChanged, this, qOverload<>(&QWidget::update));
    layoutBars();
}

// The backend is read once, so the reading and its playing flag refer to the same source. Nothing
// is cached: each call asks the services again.
NotchIslandModel::Reading NotchIslandView::reading() const
{
    const LibraryBackend backend = m_music.libraryBackend();
    return NotchIslandModel::reading(backend, m_music.playerReading(), m_music.currentTrack(),
                                     m_music.sourceIsPlaying(backend));
}

void NotchIslandView::onStateChanged()
{
    m_expansion.animateTo(m_state.isExpanded() ? 1 : 0, kIslandSpring);
    onNowPlaying();
    // A new notch size alters islandRect() at once, without an animation step to announce it, so
    // the signal is sent here as well.
    Q_EMIT outlineChanged();
}

void NotchIslandView::onNowPlaying()
{
    const QString id = m_music.currentTrack().id;
    if (id != m_trackId) {
        // The id is stored before the trigger because the peek's signal leads back into this
        // method through onStateChanged(); the nested call must find the track already known. It
        // is stored while expanded too, so a track that changed then gives no late peek on
        // collapsing.
        m_trackId = id;
        m_state.triggerSneakPeek();
    }
    const bool hidden = NotchIslandModel::isIdleHidden(reading().playing, m_state.isExpanded(),
                                                       m_state.isSneakPeeking(), m_state.hasHardwareNotch());
    const double target = hidden ? NotchIslandModel::kIdleOpacity : 1;
    // This method runs for many reasons; comparing with the target rather than the current value
    // lets a running fade go on instead of starting over.
    if (target != m_opacity.target())
        m_opacity.animateTo(target, EaseCurve::easeInOut(kIdleFadeSeconds));
    updateCollapsedLine();
    layoutBars();
    update();
}

void NotchIslandView::updateCollapsedLine()
{
    const QString line = NotchIslandModel::collapsedLine(m_music.currentTrack(), reading().time);
    // Position updates mostly bring the same line, and without this check each would restart the
    // fade.
    if (line == m_line)
        return;
    // If the line changes during a fade, the half-shown line becomes the outgoing one and the
    // older one vanishes at once.
    m_previousLine = m_line;
    m_line = line;
    m_lineFade.setImmediately(0);
    m_lineFade.animateTo(1, EaseCurve::easeInOut(kLineFadeSeconds));
}

// Uses the expansion unclamped, so a spring that passes 1 makes the island briefly larger than its
// final size. Halfway from 236 x 28 to 384 x 152 it is 310 x 90, at x = 55 in a 420-wide widget.
QRectF NotchIslandView::islandRect() const
{
    const double e = m_expansion.value();
    const double collapsedWidth =
        NotchIslandModel::islandWidth(false, m_state.hasHardwareNotch(), m_state.notchWidth());
    const double w = lerp(collapsedWidth, NotchIslandModel::kExpandedWidth, e);
    const double h = lerp(m_state.notchHeight(), NotchIslandModel::kExpandedHeight, e);
    return {(width() - w) / 2, 0, w, h};
}

QRectF NotchIslandView::expandedIsland() const
{
    const double w = NotchIslandModel::kExpandedWidth;
    return {(width() - w) / 2, 0, w, NotchIslandModel::kExpandedHeight};
}

// Top of the header row. Without a notch the rows total 142, so half of the spare 10 plus 6 and 10
// gives 21. With a notch they total 154, more than the 152 available; the spare is held at 0 and
// the result is 28.
double NotchIslandView::expandedTop() const
{
    const double spacer = m_state.hasHardwareNotch() ? 18 : 6;
    const double total = spacer + kHeaderHeight + kProgressHeight + kTransportHeight + 3 * kColumnSpacing
        + kBottomPadding;
    return std::max(0.0, (NotchIslandModel::kExpandedHeight - total) / 2) + spacer + kColumnSpacing;
}

// Independent of the animation, so a hit area does not move while the island grows. In a 420-wide
// widget without a notch the content runs from x = 44 to 376, the cover sits at (44, 21), the bar
// spans 80 to 340 at y = 87 and the play button 195 to 225 at y = 109.
QRectF NotchIslandView::controlRect(Control control) const
{
    const QRectF island = expandedIsland();
    const double left = island.left() + kContentPaddingH;
    const double right = island.right() - kContentPaddingH;
    const double headerTop = expandedTop();
    const double progressTop = headerTop + kHeaderHeight + kColumnSpacing;
    const double transportTop = progressTop + kProgressHeight + kColumnSpacing;
    const double transportMid = island.center().x();
    switch (control) {
    case Control::cover:
        return {left, headerTop, kHeaderHeight, kHeaderHeight};
    case Control::expand:
        return {right - 24, headerTop, 24, 24};
    case Control::bar:
        return {left + kTimeWidth + 8, progressTop, right - left - 2 * (kTimeWidth + 8), kProgressHeight};
    case Control::previous:
        // The 2 centres the 26-high box on the 30-high play button; the gap between the two is 28.
        return {transportMid - 15 - kTransportSpacing - kTransportIconHit, transportTop + 2, kTransportIconHit,
                kTransportIconHit};
    case Control::playPause:
        return {transportMid - 15, transportTop, 30, 30};
    case Control::next:
        return {transportMid + 15 + kTransportSpacing, transportTop + 2, kTransportIconHit, kTransportIconHit};
    }
    return {};
}

void NotchIslandView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The island is centred in the width: its equalizers move with it.
    layoutBars();
}

// Must run after anything that changes the island's rectangle, the expansion or the notch, since
// child widgets do not follow what is painted.
void NotchIslandView::layoutBars()
{
    const QRectF island = islandRect();
    const bool expanded = m_state.isExpanded();
    const double pad = m_state.hasHardwareNotch() ? 10 : 14;
    const double frameWidth = m_state.hasHardwareNotch() ? 18 : 22;
    m_collapsedBars->move(qRound(island.right() - pad - frameWidth / 2 - 13),
                          qRound(island.top() + m_state.notchHeight() / 2 - 11.5));
    // Both the flag and the animation must agree: the outgoing bars hide as soon as the flag
    // flips, and the incoming ones appear past the halfway point, so the two never show together.
    m_collapsedBars->setVisible(!expanded && m_expansion.value() < 0.5);
    const QRectF expand = controlRect(Control::expand);
    m_panelBars->move(qRound(expand.center().x() - 13), qRound(expand.bottom() + 8 - 4));
    m_panelBars->setVisible(expanded && m_expansion.value() > 0.5);
}

void NotchIslandView::openMainWindow()
{
    AppNotifications::shared().post(WidgetNotifications::openRecordShopWindow);
}

// Returns whether the point was used; the release handler passes an unused one on.
bool NotchIslandView::tap(QPointF point)
{
    if (!m_state.isExpanded())
        return false;
    if (controlRect(Control::cover).contains(point) || controlRect(Control::expand).contains(point)) {
        openMainWindow();
        return true;
    }
    const QRectF bar = controlRect(Control::bar);
    if (bar.contains(point)) {
        // The target is computed from the offset within the bar: x = 145 on a bar from 80 to 340
        // is 65 of 260, a quarter. Without a target the tap is still consumed.
        if (const auto target = NotchIslandModel::seekTarget(point.x() - bar.left(), bar.width(), reading().duration))
            m_music.seek(m_music.libraryBackend(), *target);
        return true;
    }
    if (controlRect(Control::previous).contains(point)) {
        m_music.step(-1, false, true);
        return true;
    }
    if (controlRect(Control::playPause).contains(point)) {
        m_music.togglePlayPause();
        return true;
    }
    if (controlRect(Control::next).contains(point)) {
        m_music.step(+1, false, true);
        return true;
    }
    return false;
}

// Runs nothing yet. The release tests its own position, so a press on one control let go over
// another runs the second.
void NotchIslandView::mousePressEvent(QMouseEvent* event)
{
    // Presses on controls are taken here; elsewhere they reach the panel.
    if (m_state.isExpanded() && event->button() == Qt::LeftButton) {
        for (const Control control : {Control::cover, Control::expand, Control::bar, Control::previous,
                                      Control::playPause, Control::next}) {
            if (controlRect(control).contains(event->position())) {
                event->accept();
                return;
            }
        }
    }
    event->ignore();
}

void NotchIslandView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && tap(event->position()))
        event->accept();
    else
        event->ignore();
}

bool NotchIslandView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_state.isExpanded()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (controlRect(Control::cover).contains(help->pos()) || controlRect(Control::expand).contains(help->pos()))
            QToolTip::showText(help->globalPos(), plainToolTip(kOpenShopToolTip), this);
        else
            QToolTip::hideText();
        // Handled even away from a control, after hiding any text still shown from the last one.
        return true;
    }
    return QWidget::event(event);
}

// Without a cover nothing is drawn and the black island shows through. The restore also brings
// back the caller's clip, which setClipPath replaces.
void NotchIslandView::paintThumb(QPainter& painter, const QRectF& rect, double radius)
{
    const QImage cover = m_music.coverImage(m_music.currentTrack());
    painter.save();
    painter.setClipPath(continuousRoundedRect(rect, radius));
    if (!cover.isNull())
        painter.drawImage(rect, coverFilling(cover, (rect.size() * devicePixelRatioF()).toSize()));
    painter.restore();
}

void NotchIslandView::paintCollapsed(QPainter& painter, const QRectF& island, double opacity)
{
    if (opacity <= 0)
        return;
    painter.save();
    // setOpacity() is absolute, so the value set by paintEvent() has to be multiplied in or the
    // idle dimming would be lost.
    painter.setOpacity(painter.opacity() * opacity);
    const bool notch = m_state.hasHardwareNotch();
    const double side = notch ? 18 : 20;
    const double left = island.left() + (notch ? 10 : 14);
    // The row is centred in the notch height, not the island's, so it stays at the top while the
    // island grows around it.
    const double height = m_state.notchHeight();
    paintThumb(painter, QRectF(left, island.top() + (height - side) / 2, side, side), notch ? 4.5 : 5);
    if (!notch) {
        const double textLeft = left + side + 8;
        // Leaves out the equalizer: 14 and 22 repeat the padding and frame width in layoutBars()
        // and must change with them. A 236-wide island keeps 150 for the text.
        const double textRight = island.right() - 14 - 22 - 8;
        painter.setPen(whiteAt(0.92));
        painter.setFont(uiFont(11.5, QFont::Medium));
        const QRectF lineRect(textLeft, island.top(), textRight - textLeft, height);
        const double fade = std::clamp(m_lineFade.value(), 0.0, 1.0);
        const double base = painter.opacity();
        if (!m_previousLine.isEmpty() && fade < 1) {
            painter.setOpacity(base * (1 - fade));
            drawElidedText(painter, lineRect, m_previousLine, Qt::ElideRight, Qt::AlignCenter);
        }
        painter.setOpacity(base * fade);
        drawElidedText(painter, lineRect, m_line, Qt::ElideRight, Qt::AlignCenter);
    }
    painter.restore();
}

void NotchIslandView::paintExpanded(QPainter& painter, const QRectF& island, double opacity)
{
    if (opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    // Enters scaled from 0.96 about the island's top.
    const double scale = 0.96 + 0.04 * opacity;
    // Moving the origin to the top centre and back keeps that point fixed while scaling. The hit
    // areas are not scaled, so they match the drawing exactly once the opacity is 1.
    painter.translate(island.center().x(), island.top());
    painter.scale(scale, scale);
    painter.translate(-island.center().x(), -island.top());

    const TrackInfo track = m_music.currentTrack();
    const NotchIslandModel::Reading now = reading();
    const QRectF cover = controlRect(Control::cover);
    paintThumb(painter, cover, 10);
    const QRectF expand = controlRect(Control::expand);
    const double textLeft = cover.right() + 12;
    // Stops 4 short of the expand button; with the cover ending at 100 and the button at 352 the
    // texts get 236.
    const double textWidth = expand.left() - 4 - textLeft;
    painter.setPen(Qt::white);
    painter.setFont(uiFont(13.5, QFont::Bold));
    drawElidedText(painter, QRectF(textLeft, cover.top() + 4, textWidth, 18), track.title, Qt::ElideRight);
    painter.setPen(whiteAt(0.6));
    painter.setFont(uiFont(11));
    drawElidedText(painter, QRectF(textLeft, cover.top() + 25, textWidth, 14),
                   track.artist + QStringLiteral(" · ") + track.album, Qt::ElideRight);
    const QString lyric = NotchIslandModel::currentLyricLine(track, now.time);
    if (!lyric.isEmpty()) {
        QColor pink = colorFromHex(QStringLiteral("#FF7B89"));
        pink.setAlphaF(0.92f);
        painter.setPen(pink);
        painter.setFont(uiFont(10.5));
        drawElidedText(painter, QRectF(textLeft, cover.top() + 42, textWidth, 13), QStringLiteral("♪ ") + lyric,
                       Qt::ElideRight);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.12));
    painter.drawEllipse(expand);
    drawSymbol(painter, Symbol::ArrowUpLeftAndArrowDownRight, expand.center(), 10.5, QFont::DemiBold, whiteAt(0.75));

    const QRectF bar = controlRect(Control::bar);
    painter.setFont(uiFont(9.5, QFont::Medium));
    painter.setPen(whiteAt(0.55));
    drawMonospacedDigits(painter, QRectF(bar.left() - 8 - kTimeWidth, bar.top(), kTimeWidth, bar.height()),
                         formatTime(now.time), Qt::AlignRight | Qt::AlignVCenter);
    drawMonospacedDigits(painter, QRectF(bar.right() + 8, bar.top(), kTimeWidth, bar.height()),
                         formatTime(now.duration), Qt::AlignLeft | Qt::AlignVCenter);
    const QRectF track3(bar.left(), bar.center().y() - kBarHeight / 2, bar.width(), kBarHeight);
    painter.fillPath(capsulePath(track3), whiteAt(0.18));
    const double fill = track3.width() * playbackProgress(now.time, now.duration);
    // Skips an empty capsule and a gradient of no length. The gradient ends where the fill ends,
    // so both colours show at any progress.
    if (fill > 0) {
        QLinearGradient warm(track3.topLeft(), QPointF(track3.left() + fill, track3.top()));
        warm.setColorAt(0, colorFromHex(QStringLiteral("#FF8C42")));
        warm.setColorAt(1, colorFromHex(QStringLiteral("#FF4B5C")));
        painter.fillPath(capsulePath(QRectF(track3.left(), track3.top(), fill, kBarHeight)), warm);
    }

    drawSymbol(painter, Symbol::BackwardFill, controlRect(Control::previous).center(), 13, QFont::Normal, whiteAt(0.88));
    drawSymbol(painter, Symbol::ForwardFill, controlRect(Control::next).center(), 13, QFont::Normal, whiteAt(0.88));
    const QRectF play = controlRect(Control::playPause);
    painter.setBrush(Qt::white);
    painter.drawEllipse(play);
    drawSymbol(painter, now.playing ? Symbol::PauseFill : Symbol::PlayFill, play.center(), 15, QFont::Bold, Qt::black);
    painter.restore();
}

void NotchIslandView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_opacity.value());
    // Clamped, unlike in islandRect(), because it feeds opacities and radii that must not leave
    // their range when the spring overshoots.
    const double e = std::clamp(m_expansion.value(), 0.0, 1.0);
    const QRectF island = islandRect();
    const double ear = lerp(kCollapsedEar, kExpandedEar, e);
    const double corner = lerp(kCollapsedCorner, kExpandedCorner, e);
    const QPainterPath shape = notchIslandPath(island, ear, corner);
    // Repeats the ear limit of notchIslandPath(), so the shadow follows the body without the ears:
    // 356 wide for 384 with ears of 14.
    const double body = std::min(island.width() / 6, ear);
    ShadowCache::shared().drawShadow(painter, island.adjusted(body, 0, -body, 0), corner,
                                     blackAt(lerp(0.14, 0.36, e)), lerp(6, 18, e), {0, lerp(2, 8, e)});
    painter.fillPath(shape, Qt::black);
    // Set after the shadow, which lies outside the shape and would be cut off.
    painter.setClipPath(shape);
    paintCollapsed(painter, island, 1 - e);
    paintExpanded(painter, island, e);
}

} // namespace halvane
