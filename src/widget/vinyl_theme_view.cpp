/*
 * Shows a record sliding and turning behind an album card. The view paints the record itself, and
 * the card is a child widget covering the view, so it is drawn on top and hides the record's left
 * part. Changes in the music go through `retarget`, which springs the offset to its new place and
 * starts or stops the spin timer; each step of either motion repaints only the strip beside the
 * card. A change of size builds a new disc painter.
 */
#include "widget/vinyl_theme_view.h"

#include "model/track_info.h"
#include "library/widget_settings.h"
#include "widget/gallery_theme_view.h"
#include "widget/vinyl_metrics.h"
#include "widget/widget_services.h"

#include <QPainter>

namespace halvane {

namespace {

constexpr Spring::Params kPlayingSpring{0.45, 0.78};
constexpr Spring::Params kRapidSpring{0.22, 0.8};

} // namespace

VinylThemeView::VinylThemeView(WidgetServices& music, WidgetSettings& settings, WidgetHoverState& hoverState,
                               std::function<void()> onFlipCard, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , m_music(music)
    , m_settings(settings)
    , m_spin(scheduler)
    , m_playing(music.isPlaying())
    , m_rapid(music.isRapidFlipping())
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Created before rebuildForSize runs, which lays the sleeve out through resizeEvent.
    m_sleeve = new GalleryThemeView(music, settings, hoverState, std::move(onFlipCard), this);
    m_offset.setOnChange([this] {
        updateRecord();
        Q_EMIT outlineChanged();
    });
    connect(&music, &WidgetServices::nowPlayingChanged, this, [this] { retarget(false); });
    connect(&music, &WidgetServices::rapidFlippingChanged, this, [this] { retarget(true); });
    connect(&music, &WidgetServices::artworkRevisionChanged, this, [this] { update(); });
    connect(&settings, &WidgetSettings::sizeRawChanged, this, &VinylThemeView::rebuildForSize);
    rebuildForSize();
}

VinylThemeView::~VinylThemeView() = default;

void VinylThemeView::rebuildForSize()
{
    const auto metrics = VinylMetrics::metrics(WidgetMetrics::sizeFromRaw(m_settings.sizeRaw()));
    m_scale = metrics.scale;
    // The new disc comes before the offset is set, because the offset's change handler reads it in
    // updateRecord.
    m_disc = std::make_unique<VinylDiscPainter>(metrics.diameter);
    m_offset.setImmediately(VinylMetrics::recordOffset(m_rapid, m_playing, m_scale));
    // A new size setting moves the card even if the widget keeps its own size, so the layout is
    // run by hand; the null event skips the base class.
    resizeEvent(nullptr);
    update();
}

QRectF VinylThemeView::frameRect() const
{
    const QSizeF size = WidgetMetrics::vinylFrameSize(WidgetMetrics::sizeFromRaw(m_settings.sizeRaw()));
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

QRectF VinylThemeView::recordRect() const
{
    const QRectF frame = frameRect();
    const double d = m_disc->diameter();
    return {frame.left() + m_offset.value(), frame.top() + VinylMetrics::kRecordTop, d, d};
}

void VinylThemeView::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    m_sleeve->setGeometry(rect());
    m_sleeve->setCardOrigin(frameRect().topLeft());
}

void VinylThemeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The record starts from 0 with the style (each choice of it builds a
    // new view); hidden behind the card's back it stops and turns on from
    // where it stood.
    m_isShown = true;
    updateSpin();
}

void VinylThemeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_isShown = false;
    updateSpin();
}

void VinylThemeView::updateSpin()
{
    // A timer already running is left alone, so repeated notifications do not restart its
    // interval.
    if (!m_isShown || !m_playing || m_rapid)
        m_spin.stop();
    else if (!m_spin.isActive())
        m_spin.startRepeating(VinylMetrics::kSpinIntervalMs, [this] { spinTick(); });
}

void VinylThemeView::spinTick()
{
    const double next = VinylMetrics::spinTick(m_angle, m_music.isPlaying(), m_music.isRapidFlipping());
    // The angle comes back untouched when playback has stopped or flipping is fast, so a late tick
    // repaints nothing.
    if (next == m_angle)
        return;
    m_angle = next;
    updateRecord();
}

void VinylThemeView::updateRecord()
{
    // Only the part right of the sleeve shows; the sleeve itself is not
    // repainted for a turn of the record.
    QRectF visible = m_disc->bounds(recordRect().topLeft());
    // Starts one unit inside the card's right edge, so no gap is left along it. If the record ends
    // before that edge, the rectangle is empty and nothing is repainted.
    visible.setLeft(m_sleeve->cardRect().right() - 1);
    visible.setRight(width());
    if (!visible.isEmpty())
        update(visible.toAlignedRect());
}

void VinylThemeView::retarget(bool fromRapidChange)
{
    m_playing = m_music.isPlaying();
    m_rapid = m_music.isRapidFlipping();
    const double target = VinylMetrics::recordOffset(m_rapid, m_playing, m_scale);
    // Compared with the animation's target, not its present value, so a notification that changes
    // neither state lets a running slide go on undisturbed.
    if (target != m_offset.target())
        m_offset.animateTo(target, fromRapidChange ? kRapidSpring : kPlayingSpring);
    updateSpin();
    // The whole view is repainted, since the track and with it the label may have changed even
    // when the offset has not.
    update();
}

void VinylThemeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TrackInfo track = m_music.currentTrack();
    // The revision is part of the key, so artwork that changes for the same track still recomposes
    // the label.
    const QString labelKey = track.id + QLatin1Char('|') + QString::number(m_music.artworkRevision());
    m_disc->paint(painter, recordRect().topLeft(), m_angle, labelKey, [&] { return m_music.coverImage(track); });
}

} // namespace halvane
