/*
 * Shows the playing or else the selected record as a sleeve, a turning disc, a title and a row of
 * pills. refresh() pulls the shop's state into members and gathers them into a Look; a changed
 * Look repaints the widget and has the still layer of sleeve and texts drawn again. The disc is
 * painted beneath that layer at an angle taken from the clock, while a repeating timer repaints
 * its exposed part. Showing refreshes; hiding stops the timer and drops the Look. Rectangles are
 * kept without the shadow margin, which is added when painting or placing.
 */
#include "shop/now_playing_record_view.h"

#include "model/color_hex.h"
#include "model/genre_shelf.h"
#include "platform/clock.h"
#include "shop/now_playing_rules.h"
#include "shop/shop_palette.h"
#include "shop/shop_playback_readers.h"
#include "shop/shop_transport_services.h"
#include "shop/shop_view_services.h"
#include "shop/shop_view_state.h"
#include "shop/transport_rules.h"
#include "library/widget_settings.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/equalizer_bars_view.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace halvane {

namespace {

constexpr double kPillPaddingX = 8;
constexpr double kPillPaddingY = 3;
constexpr double kInfoSpacing = 8;
constexpr double kTitleSpacing = 10;

QFont titleFont() { return namedFont(QStringLiteral("STHeitiSC-Medium"), 23); }
QFont subtitleFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 14); }
QFont genrePillFont() { return namedFont(QStringLiteral("STHeitiSC-Medium"), 11.5); }
QFont positionPillFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 11.5); }

// Seconds since 1 January 2001, 00:00 UTC.
double secondsSince2001(const QDateTime& now)
{
    // Built once, since the angle asks for it on every repaint of the disc.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(now)) / 1000.0;
}

} // namespace

NowPlayingRecordView::NowPlayingRecordView(const ShopStageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_equalizer(new EqualizerBarsView(true, EqualizerStyle::classicMP3, {}, context.scheduler, this))
    , m_turn(context.scheduler)
{
    m_equalizer->setPaintScale(kEqualizerScale);
    m_equalizer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_equalizer->hide();
    // Repaints the whole widget, because a sliding disc moves its shadow too, and turningRect()
    // leaves the shadow out.
    m_discOffset.setOnChange([this] { update(); });
    // Runs inside the constructor, so the context's view, state, transport and settings must
    // already answer calls.
    refresh();
}

QSize NowPlayingRecordView::sizeHint() const
{
    const qreal text = QFontMetricsF(titleFont()).height() + kTextSpacing + QFontMetricsF(subtitleFont()).height();
    return {kLeadingPadding + kStackWidth + 2 * kShadowMargin,
            kStackHeight + kColumnSpacing + int(std::ceil(text)) + 2 * kShadowMargin};
}

QString NowPlayingRecordView::genrePill() const
{
    return m_showsRecordPills && m_item && m_item->genre != GenreShelf::all ? genreShortName(m_item->genre) : QString();
}

QString NowPlayingRecordView::positionPill() const
{
    return m_showsRecordPills ? NowPlayingRules::positionPillText(m_position, m_count) : QString();
}

double NowPlayingRecordView::discAngle() const
{
    // Derived from the clock instead of being counted up per frame, so a late frame leaves no
    // error to carry along.
    return NowPlayingRules::discAngle(secondsSince2001(m_context.clock.now()), m_playing);
}

void NowPlayingRecordView::refresh()
{
    const QList<RecordAlbumItem> items = m_context.view.filteredItems();
    m_item = NowPlayingRules::nowPlayingItem(items, m_context.view.playingAlbumId(), m_context.view.playingTrackId(),
                                             std::nullopt);
    // Taken before the fallback below fills m_item: the pills' rule has to tell a record holding
    // the playing track from one that is merely selected.
    const bool holdsPlayingTrack = m_item.has_value();
    if (!m_item)
        m_item = m_context.state.currentItem();
    const TrackInfo track = m_context.transport.currentTrack();
    const MusicSource source = m_context.transport.activeSource();
    m_title = NowPlayingRules::title(track, source, m_item);
    m_subtitle = NowPlayingRules::subtitle(track, source, m_item);
    m_position = NowPlayingRules::position(items, m_item, m_context.state.selectedIndex());
    m_count = int(items.size());
    m_showsRecordPills = NowPlayingRules::showsRecordPills(holdsPlayingTrack, track, source);
    m_seasonal = m_context.state.isSeasonalTheme();
    const bool playing = isBackendPlaying(m_context.view.playbackReadings());
    // Aimed only when playing starts or stops, so the frequent refreshes in between do not disturb
    // a running slide.
    if (playing != m_playing) {
        m_playing = playing;
        m_discOffset.animateTo(playing ? kDiscOffsetPlaying : kDiscOffsetPaused, Spring::Params{0.55, 0.8});
    }
    m_equalizer->setStyle(TransportRules::equalizerStyle(m_context.settings.eqStyleRaw()));
    m_equalizer->setVisible(m_playing);
    m_followedCover = m_context.view.followedTrackCover();
    const std::optional<QString> id = m_item ? std::optional(m_item->id) : std::nullopt;
    // The flag is needed beside the id because having no item is a state of its own: an empty
    // m_prefetchedFor could mean nothing prefetched yet or prefetched for no item.
    if (isVisible() && (!m_prefetched || id != m_prefetchedFor))
        prefetchNeighbours();
    updateTurning();
    // The shop refreshes its pieces on every change of the player, its clock
    // included: only a change of what this column shows repaints it.
    Look look{id,
              m_item ? m_item->coverURL : std::nullopt,
              m_title,
              m_subtitle,
              m_item ? std::optional(m_item->genre) : std::nullopt,
              m_position,
              m_count,
              m_showsRecordPills,
              m_playing,
              m_seasonal,
              m_context.view.coverRevision(),
              m_followedCover.cacheKey()};
    if (look != m_look) {
        m_look = std::move(look);
        // The equalizer's place follows the title's width and m_playing, both part of the look, so
        // a new look has to move it.
        placeEqualizer();
        update();
    }
}

void NowPlayingRecordView::prefetchNeighbours()
{
    m_prefetched = true;
    m_prefetchedFor = m_item ? std::optional(m_item->id) : std::nullopt;
    const QList<RecordAlbumItem> items = m_context.view.filteredItems();
    // m_position indexes this same filtered list, so refresh() has to compute it before calling
    // here.
    for (const int i : NowPlayingRules::neighbourIndices(m_position, int(items.size())))
        m_context.view.coverImage(items.at(i).coverURL, items.at(i).id);
}

void NowPlayingRecordView::updateTurning()
{
    const bool turn = m_playing && isVisible();
    // An active timer is left running, since restarting it on every refresh could push its next
    // tick back each time.
    if (turn && !m_turn.isActive())
        m_turn.startRepeating(kDiscFrameMs, [this] { update(turningRect()); });
    else if (!turn)
        m_turn.stop();
}

void NowPlayingRecordView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt already reports the widget as visible here, so this refresh also prefetches and starts
    // the turning.
    refresh();
}

void NowPlayingRecordView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_turn.stop();
    // Both resets make the next showing start over: covers are prefetched again, and with no look
    // to match, refresh() repaints and stillLayer() redraws.
    m_prefetched = false;
    m_look.reset();
}

QRectF NowPlayingRecordView::coverRect() const
{
    return {kLeadingPadding, (kStackHeight - kCoverSide) / 2.0, double(kCoverSide), double(kCoverSide)};
}

QRectF NowPlayingRecordView::discSquare() const
{
    const double top = (kStackHeight - ShopVinylDisc::kDiameter) / 2;
    return {kLeadingPadding + m_discOffset.value(), top, ShopVinylDisc::kDiameter, ShopVinylDisc::kDiameter};
}

QRect NowPlayingRecordView::turningRect() const
{
    // The disc's shadow is round and stays as it is while the disc turns.
    QRectF turning = discSquare().translated(kShadowMargin, kShadowMargin);
    // Left of this edge the sleeve hides the disc; stepping back by the corner radius keeps the
    // slivers of disc visible past the sleeve's rounded corners turning as well.
    turning.setLeft(qMax(turning.left(), kShadowMargin + coverRect().right() - kCoverRadius));
    return turning.toAlignedRect().adjusted(-1, -1, 1, 1);
}

const QPixmap& NowPlayingRecordView::stillLayer(qreal dpr)
{
    // Without a look, as after hiding, nothing proves the cached picture current, so it is drawn
    // each time.
    if (!m_look || m_still.isNull() || m_stillLook != m_look || m_still.devicePixelRatio() != dpr
        || m_still.deviceIndependentSize() != QSizeF(size())) {
        m_still = QPixmap(size() * dpr);
        m_still.setDevicePixelRatio(dpr);
        m_still.fill(Qt::transparent);
        QPainter p(&m_still);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(kShadowMargin, kShadowMargin);
        paintCover(p, coverRect());
        paintTexts(p);
        p.end();
        m_stillLook = m_look;
    }
    return m_still;
}

QPixmap NowPlayingRecordView::coverPixmap(const QSize& size, qreal dpr)
{
    // A track followed from the system's player shows that player's cover,
    // as the widget does; else the record's.
    const bool followed = !m_followedCover.isNull();
    if (!followed && !m_item)
        return {};
    // The size is not part of the key, which holds while paintCover() passes the fixed cover side;
    // the pixel ratio is, because the pixmap is scaled in device pixels.
    const QString key = followed ? QStringLiteral("followed|%1|%2").arg(m_followedCover.cacheKey()).arg(dpr)
                                 : QStringLiteral("%1|%2|%3|%4")
                                       .arg(m_item->id)
                                       .arg(m_context.view.coverRevision())
                                       .arg(dpr)
                                       .arg(m_item->coverURL.value_or(QString()));
    if (key == m_coverKey)
        return m_cover;
    const QImage image = followed ? m_followedCover : m_context.view.coverImage(m_item->coverURL, m_item->id);
    // Stored before the image is checked, so a missing cover is remembered too and is not asked
    // for again until the key changes.
    m_coverKey = key;
    m_cover = {};
    if (!image.isNull()) {
        // Scaled to fill the square, the overflow trimmed.
        const QSize pixels = size * dpr;
        // For a side of 100 at ratio 2, a 600 x 400 image scales to 300 x 200 and loses 50 pixels
        // left and right.
        const QImage scaled = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_cover = QPixmap::fromImage(scaled.copy((scaled.width() - pixels.width()) / 2,
                                                 (scaled.height() - pixels.height()) / 2, pixels.width(), pixels.height()));
        m_cover.setDevicePixelRatio(dpr);
    }
    return m_cover;
}

void NowPlayingRecordView::paintCover(QPainter& p, const QRectF& rect)
{
    const QPainterPath shape = continuousRoundedRect(rect, kCoverRadius);
    // Drawn before the clip is set, since the shadow lies outside the sleeve's shape.
    ShadowCache::shared().drawShadow(p, rect, kCoverRadius, ShopPalette::ink(m_seasonal ? 0.48 : 0.24), 28, {0, 16});
    const QPixmap cover = coverPixmap(rect.size().toSize(), devicePixelRatioF());
    p.save();
    p.setClipPath(shape);
    if (!cover.isNull()) {
        p.drawPixmap(rect.topLeft(), cover);
    } else {
        const QString accent = m_item ? genreAccentHex(m_item->genre) : QStringLiteral("#FF4B5C");
        QColor start = colorFromHex(accent);
        start.setAlphaF(0.28f);
        // The sleeve hides the disc behind it: the tint lies on the
        // gradient's own dark end, not on whatever is behind the sleeve.
        const QColor sleeve = ShopPalette::hex("#1E293B");
        QLinearGradient fill(rect.topLeft(), rect.bottomRight());
        fill.setColorAt(0, start);
        fill.setColorAt(1, sleeve);
        p.fillRect(rect, sleeve);
        p.fillRect(rect, fill);
        drawSymbol(p, QStringLiteral("opticaldisc"), rect.center(), 46, QFont::Light, ShopPalette::white(0.7));
    }
    p.restore();
    strokeInside(p, rect, kCoverRadius, QPen(ShopPalette::white(m_seasonal ? 0.2 : 0.72), 1.2));
}

void NowPlayingRecordView::paintEvent(QPaintEvent* event)
{
    // The disc turns under a still layer (the sleeve and the texts) drawn
    // once per look; a turn repaints only the disc's visible part
    // (turningRect), the equalizer only its own place.
    const QRect dirty = event->rect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = discSquare().translated(kShadowMargin, kShadowMargin);
    if (dirty.intersects(ShopVinylDisc::paintedRect(disc.topLeft()).toAlignedRect())) {
        const QString label = m_item ? genreAccentHex(m_item->genre) : QStringLiteral("#FF4B5C");
        m_disc.paint(p, disc.topLeft(), discAngle(), label, m_seasonal);
    }
    const qreal dpr = devicePixelRatioF();
    // Drawn after the disc so that the sleeve covers it. The source rectangle is in device pixels:
    // at ratio 2 a dirty area at 10, 20 of 30 x 40 reads from 20, 40 with 60 x 80.
    p.drawPixmap(dirty, stillLayer(dpr), QRectF(QPointF(dirty.topLeft()) * dpr, QSizeF(dirty.size()) * dpr));
}

qreal NowPlayingRecordView::titleWidth() const
{
    // Room for the equalizer is set aside only while playing, so a paused title may use the full
    // stack width.
    const qreal eqWidth = m_playing ? m_equalizer->sizeHint().width() + kTitleSpacing : 0;
    return qMin<qreal>(kStackWidth - eqWidth, QFontMetricsF(titleFont()).horizontalAdvance(m_title) + 1);
}

void NowPlayingRecordView::placeEqualizer()
{
    const QFontMetricsF title(titleFont());
    const qreal top = kStackHeight + kColumnSpacing;
    const QSize eq = m_equalizer->sizeHint();
    // The equalizer is a child widget, so the shadow margin is added by hand; painted parts get it
    // from the painter's translation.
    m_equalizer->setGeometry(int(kShadowMargin + kLeadingPadding + titleWidth() + kTitleSpacing),
                             int(kShadowMargin + top + (title.height() - eq.height()) / 2), eq.width(), eq.height());
}

void NowPlayingRecordView::paintTexts(QPainter& p)
{
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF title(titleFont());
    const qreal top = kStackHeight + kColumnSpacing;
    p.setFont(titleFont());
    p.setPen(m_seasonal ? ShopPalette::white() : ShopPalette::ink());
    drawElidedText(p, QRectF(kLeadingPadding, top, titleWidth(), title.height()), m_title, Qt::ElideRight);

    const QColor textColor = m_seasonal ? ShopPalette::white(0.68) : ShopPalette::secondary();
    const QColor pillFill = m_seasonal ? ShopPalette::white(0.1) : ShopPalette::ink(0.055);
    const qreal rowTop = top + title.height() + kTextSpacing;
    const qreal rowHeight = QFontMetricsF(subtitleFont()).height();
    qreal x = kLeadingPadding;
    // Each pill starts at x and moves x past itself, so the order of the calls is the order in the
    // row.
    const auto pill = [&](const QString& text, const QFont& font) {
        const QFontMetricsF m(font);
        // Centred on the subtitle's row: a row of 20 and a font of 14 give a 20-high pill at
        // offset 0.
        const QRectF r(x, rowTop + (rowHeight - m.height() - 2 * kPillPaddingY) / 2,
                       m.horizontalAdvance(text) + 2 * kPillPaddingX + 1, m.height() + 2 * kPillPaddingY);
        p.fillPath(capsulePath(r), pillFill);
        p.setFont(font);
        p.drawText(r, Qt::AlignCenter, text);
        x = r.right() + kInfoSpacing;
    };
    p.setFont(subtitleFont());
    p.setPen(textColor);
    // Half the stack at most, leaving room for the pills behind a long subtitle.
    const qreal subtitleWidth = qMin<qreal>(QFontMetricsF(subtitleFont()).horizontalAdvance(m_subtitle) + 1, kStackWidth / 2.0);
    if (!m_subtitle.isEmpty()) {
        drawElidedText(p, QRectF(x, rowTop, subtitleWidth, rowHeight), m_subtitle, Qt::ElideRight);
        x += subtitleWidth + kInfoSpacing;
    }
    if (const QString genre = genrePill(); !genre.isEmpty())
        pill(genre, genrePillFont());
    if (m_showsRecordPills)
        pill(positionPill(), positionPillFont());
}

} // namespace halvane
