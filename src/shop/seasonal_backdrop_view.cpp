#include "shop/seasonal_backdrop_view.h"

#include "model/color_hex.h"
#include "platform/clock.h"
#include "platform/executor.h"
#include "platform/heap_retention.h"
#include "shop/fairy_lights.h"
#include "ui_kit/banded_paint.h"
#include "ui_kit/ease_curve.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/text_helpers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>
#include <QRadialGradient>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace halvane {

namespace {

// Seconds between the Unix epoch and 1 January 2001 UTC.
constexpr double kReferenceDateOffset = 978307200.0;
constexpr QSize kGlowSize(680, 220);
constexpr int kGlowDrop = 70;
constexpr double kGlowBlur = 24;
constexpr double kGlowDim = 0.3;
constexpr double kGlowBright = 0.44;
// The share of each side at which the gradient-only themes are painted.
constexpr double kGradientScale = 0.25;
// Device rows per piece of the scaled-up layer (see paintInBands).
constexpr int kScaleBandRows = 64;
// Rows per band of a copy of the static layer: the region repainted may
// have two rectangles a row.
constexpr int kCopyBandRows = 40;

QColor rgba(int rgb, double alpha = 1)
{
    QColor c = QColor::fromRgb(QRgb(rgb));
    c.setAlphaF(float(alpha));
    return c;
}

void fillSky(QPainter& p, const QSizeF& size, std::initializer_list<int> colours)
{
    QLinearGradient sky(0, 0, 0, size.height());
    const int n = int(colours.size());
    int i = 0;
    for (int c : colours)
        sky.setColorAt(n == 1 ? 0 : double(i++) / (n - 1), rgba(c));
    p.fillRect(QRectF(QPointF(0, 0), size), sky);
}

void fillGlow(QPainter& p, const QSizeF& size, QPointF unitCentre, double from, double to, const QColor& colour)
{
    const QPointF centre(unitCentre.x() * size.width(), unitCentre.y() * size.height());
    QRadialGradient glow(centre, to, centre, from);
    glow.setColorAt(0, colour);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(QRectF(QPointF(0, 0), size), glow);
}

void paintFairyLights(QPainter& p, double width)
{
    p.setPen(QPen(rgba(0xFBBF24, 0.32), 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(FairyLights::wirePath(width));
    p.setPen(Qt::NoPen);
    for (const QPointF& c : FairyLights::bulbCentres(width)) {
        QRadialGradient halo(c, FairyLights::kHaloDiameter / 2, c, 1);
        halo.setColorAt(0, rgba(0xFFFBEB));
        halo.setColorAt(0.5, rgba(0xFBBF24, 0.75));
        halo.setColorAt(1, Qt::transparent);
        p.setBrush(halo);
        const double h = FairyLights::kHaloDiameter / 2;
        p.drawEllipse(c, h, h);
        p.setBrush(rgba(0xFFFBEB));
        p.drawEllipse(c, FairyLights::kFilamentDiameter / 2, FairyLights::kFilamentDiameter / 2);
    }
}

} // namespace

SeasonalBackdropView::SeasonalBackdropView(Scheduler& scheduler, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_frames(scheduler)
    , m_pictureDrop(scheduler)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fade.setOnChange([this] { update(); });
}

double SeasonalBackdropView::clockSeconds() const
{
    return double(m_clock.nowMs()) / 1000.0 - kReferenceDateOffset;
}

void SeasonalBackdropView::setTheme(ShopTheme theme, const QString& accentHex)
{
    if (theme == m_theme && accentHex == m_accentHex)
        return;
    if (isVisible() && width() > 0 && height() > 0) {
        m_fadeFrom = grab();
        m_fade.setImmediately(1);
        m_fade.animateTo(0, EaseCurve::easeInOut(kThemeFadeSeconds));
    }
    if (theme != m_theme && theme == ShopTheme::cozyFireplace)
        m_pulseStart = clockSeconds();
    m_theme = theme;
    m_accentHex = accentHex;
    m_flakes = theme == ShopTheme::nordicSnow ? SnowFlakes::make(SnowFlakes::kBackdropFlakeCount) : QList<FlakeSpec>();
    m_flakeSprites.clear();
    m_lastSnow = QRegion();
    updateTimer();
    update();
}

void SeasonalBackdropView::updateTimer()
{
    const bool animates = isVisible() && m_theme != ShopTheme::classic;
    if (animates && !m_frames.isActive())
        m_frames.startRepeating(kFrameIntervalMs, [this] { onFrame(); });
    else if (!animates)
        m_frames.stop();
}

void SeasonalBackdropView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_pulseStart = clockSeconds();
    updateTimer();
}

void SeasonalBackdropView::hideEvent(QHideEvent* event)
{
    updateTimer();
    QWidget::hideEvent(event);
}

void SeasonalBackdropView::resizeEvent(QResizeEvent* event)
{
    m_lastSnow = QRegion();
    QWidget::resizeEvent(event);
}

void SeasonalBackdropView::onFrame()
{
    const double seconds = clockSeconds();
    if (m_theme == ShopTheme::nordicSnow) {
        const QRegion now = snowRegion(seconds);
        update(now.united(m_lastSnow));
        m_lastSnow = now;
    } else if (m_theme == ShopTheme::cozyFireplace) {
        update(glowRect());
    }
}

// --- static layers

void SeasonalBackdropView::paintStatic(QPainter& p, const QSizeF& size) const
{
    switch (m_theme) {
    case ShopTheme::classic:
        fillSky(p, size, {0xF8FAFF, 0xEDF3FC});
        {
            QColor accent = colorFromHex(m_accentHex);
            accent.setAlphaF(0.11f);
            fillGlow(p, size, {0.5, 0.36}, 20, 480, accent);
        }
        return;
    case ShopTheme::nordicSnow:
        fillSky(p, size, {0x0B1929, 0x132A3E, 0x0E1F2E});
        fillGlow(p, size, {0.5, 0.05}, 10, 420, rgba(0x93C5FD, 0.2));
        return;
    case ShopTheme::cozyFireplace:
        fillSky(p, size, {0x1E110C, 0x2C1810, 0x1A0E0A});
        paintFairyLights(p, size.width());
        return;
    }
}

QString SeasonalBackdropView::staticKey(qreal dpr) const
{
    return QStringLiteral("%1|%2|%3x%4|%5")
        .arg(rawValue(m_theme), m_accentHex)
        .arg(width())
        .arg(height())
        .arg(dpr);
}

void SeasonalBackdropView::paintStaticLayer(QPainter& p, const QRect& dirty, qreal dpr)
{
    const QString key = staticKey(dpr);
    if (key != m_staticKey && m_theme == ShopTheme::cozyFireplace) {
        m_static = QImage(size() * dpr, QImage::Format_RGB32);
        m_static.setDevicePixelRatio(dpr);
        // The sky covers every pixel: an opaque layer is copied, not blended.
        m_static.fill(Qt::black);
        QPainter layer(&m_static);
        layer.setRenderHint(QPainter::Antialiasing);
        paintStatic(layer, size());
        m_staticKey = key;
        // A gradient layer still being scaled up is no longer wanted.
        m_reduced = QImage();
        m_reducedKey.clear();
    }
    if (key == m_staticKey) {
        // In bands: a copy into a region of several rectangles (the stage's
        // frame with the caption and the bar of a step) goes through the
        // blending path, which hands a window's height of rows to Qt's
        // thread pool.
        paintInBands(p, dirty, kCopyBandRows, [&] {
            p.drawImage(QRectF(dirty), m_static, QRectF(QPointF(dirty.topLeft()) * dpr, QSizeF(dirty.size()) * dpr));
        });
        return;
    }
    // Nothing but soft gradients over an opaque sky: painted at a fraction
    // of the pixels and scaled up, they look the same for a fraction of the
    // work. The scaling is what costs (a window of fresh pixels), so it is
    // done here only for the dirty part, until the worker's copy is ready.
    const QImage& reduced = reducedLayer(key, dpr);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // In bands: one scaled draw over the window would go to Qt's thread
    // pool in pieces, and the frame would wait for helpers to wake.
    paintInBands(p, dirty, kScaleBandRows, [&] { p.drawImage(QRectF(rect()), reduced); });
    p.restore();
    scaleUpAfterThisFrame(dpr);
}

const QImage& SeasonalBackdropView::reducedLayer(const QString& key, qreal dpr)
{
    if (key == m_reducedKey)
        return m_reduced;
    const QSize full = size() * dpr;
    const QSize reduced = (QSizeF(full) * kGradientScale).toSize().expandedTo(QSize(1, 1));
    m_reduced = QImage(reduced, QImage::Format_RGB32);
    QPainter p(&m_reduced);
    // In bands of whole pixel rows (each clip set before the scale), so that
    // no fill goes to Qt's thread pool.
    for (int top = 0; top < reduced.height(); top += kScaleBandRows) {
        p.save();
        p.setClipRect(QRect(0, top, reduced.width(), std::min(kScaleBandRows, reduced.height() - top)));
        p.scale(double(reduced.width()) / std::max(1, width()), double(reduced.height()) / std::max(1, height()));
        paintStatic(p, size());
        p.restore();
    }
    p.end();
    m_reducedKey = key;
    return m_reduced;
}

void SeasonalBackdropView::scaleUpAfterThisFrame(qreal dpr)
{
    // The worker starts once this frame is out, so that it takes no core
    // from the frame (the first one above all).
    if (m_scaling || m_scaleQueued)
        return;
    m_scaleQueued = true;
    QTimer::singleShot(0, this, [this, dpr] {
        m_scaleQueued = false;
        if (!m_reducedKey.isEmpty())
            scaleUpOnWorker(m_reducedKey, dpr);
    });
}

void SeasonalBackdropView::scaleUpOnWorker(const QString& key, qreal dpr)
{
    // One at a time: a paint after a stale one finished starts the next.
    const QSize full = size() * dpr;
    if (m_scaling || full.isEmpty())
        return;
    m_scaling = new QFutureWatcher<QImage>(this);
    connect(m_scaling, &QFutureWatcherBase::finished, this, [this, key] {
        if (key == m_reducedKey) {
            m_static = m_scaling->result();
            m_staticKey = key;
            m_reduced = QImage();
            m_reducedKey.clear();
            keepWindowPicturesForNow();
        }
        m_scaling->deleteLater();
        m_scaling = nullptr;
    });
    // The layer's memory is taken here, on the GUI thread, and only painted
    // on the worker: taken from a worker's own heap, it would stay with that
    // heap once dropped instead of going back to the system.
    QImage fresh(full, QImage::Format_RGB32);
    m_scaling->setFuture(QtConcurrent::run([reduced = m_reduced, fresh = std::move(fresh), dpr]() mutable {
        // A bilinear draw covers every pixel of the (opaque) full layer.
        QImage layer = std::move(fresh);
        QPainter p(&layer);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(layer.size())), reduced);
        p.end();
        layer.setDevicePixelRatio(dpr);
        return layer;
    }));
}

void SeasonalBackdropView::keepWindowPicturesForNow()
{
    if (holdsWindowPicture())
        m_pictureDrop.startSingleShot(kStaticLayerKeptMs, [this] { dropWindowPictures(); });
}

void SeasonalBackdropView::dropWindowPictures()
{
    bool dropped = false;
    if (m_fade.value() <= 0 && !m_fadeFrom.isNull()) {
        m_fadeFrom = QPixmap();
        dropped = true;
    }
    // The fireplace's layer is painted whole, not scaled up from a small
    // one: it is kept (its theme animates, so it is painted all along). A
    // layer being scaled up restarts the countdown when it arrives.
    if (m_theme != ShopTheme::cozyFireplace && !m_static.isNull() && !m_scaling) {
        m_static = QImage();
        m_staticKey.clear();
        dropped = true;
    }
    // Freed amid the heap, the pages go back only through a trim, on a
    // worker away from the frames.
    if (dropped)
        Executor::background().post([] { HeapRetention::releaseFreedMemory(); });
}

// --- snow

const QPixmap& SeasonalBackdropView::flakeSprite(int index, qreal dpr)
{
    if (dpr != m_flakeDpr || m_flakeSprites.size() != m_flakes.size()) {
        m_flakeSprites.clear();
        m_flakeDpr = dpr;
        for (const FlakeSpec& f : m_flakes) {
            const QFont font = uiFont(f.size);
            const QSizeF box = QFontMetricsF(font).boundingRect(f.glyph).size() + QSizeF(4, 4);
            QPixmap sprite((box * dpr).toSize());
            sprite.setDevicePixelRatio(dpr);
            sprite.fill(Qt::transparent);
            QPainter p(&sprite);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(QPointF(0, 0), box), Qt::AlignCenter, f.glyph);
            m_flakeSprites.append(sprite);
        }
    }
    return m_flakeSprites.at(index);
}

QRegion SeasonalBackdropView::snowRegion(double seconds) const
{
    QRegion region;
    for (const FlakeSpec& f : m_flakes) {
        const FlakeFrame frame = SnowFlakes::at(f, seconds, width(), height());
        const double half = f.size;   // generous: the glyph box plus antialiasing
        region += QRectF(frame.centre.x() - half, frame.centre.y() - half, 2 * half, 2 * half).toAlignedRect();
    }
    return region;
}

void SeasonalBackdropView::paintSnow(QPainter& p, const QRect& dirty, double seconds)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    for (int i = 0; i < m_flakes.size(); ++i) {
        const FlakeFrame frame = SnowFlakes::at(m_flakes.at(i), seconds, width(), height());
        if (frame.alpha <= 0)
            continue;
        const QPixmap& sprite = flakeSprite(i, dpr);
        const QSizeF box = sprite.deviceIndependentSize();
        const QRectF at(frame.centre.x() - box.width() / 2, frame.centre.y() - box.height() / 2, box.width(),
                        box.height());
        if (!dirty.intersects(at.toAlignedRect()))
            continue;
        p.setOpacity(frame.alpha);
        p.drawPixmap(at.topLeft(), sprite);
    }
    p.setOpacity(1);
}

// --- the hearth

QRect SeasonalBackdropView::glowRect() const
{
    const int margin = int(ShadowCache::shadowMargin(kGlowBlur));
    const QRect ellipse((width() - kGlowSize.width()) / 2, height() - kGlowSize.height() + kGlowDrop,
                        kGlowSize.width(), kGlowSize.height());
    return ellipse.adjusted(-margin, -margin, margin, margin);
}

const QImage& SeasonalBackdropView::glowImage(bool bright, qreal dpr)
{
    if (dpr != m_glowDpr) {
        m_glowDpr = dpr;
        const int margin = int(ShadowCache::shadowMargin(kGlowBlur));
        for (int i = 0; i < 2; ++i) {
            QImage image(((kGlowSize + QSize(2 * margin, 2 * margin)) * dpr), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF ellipse(margin, margin, kGlowSize.width(), kGlowSize.height());
            QRadialGradient fill(ellipse.center(), 320, ellipse.center(), 10);
            fill.setColorAt(0, rgba(0xFB923C, i == 1 ? kGlowBright : kGlowDim));
            fill.setColorAt(0.5, rgba(0xDC2626, 0.14));
            fill.setColorAt(1, Qt::transparent);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawEllipse(ellipse);
            p.end();
            m_glow[i] = ShadowCache::blurred(image, kGlowBlur);
        }
    }
    return m_glow[bright ? 1 : 0];
}

double SeasonalBackdropView::pulseWeight(double seconds) const
{
    // Ease in and out over 3.6 s, then back: a triangle wave through a smooth step.
    const double phase = std::fmod(std::max(0.0, seconds - m_pulseStart), 2 * kPulseSeconds) / kPulseSeconds;
    const double t = phase <= 1 ? phase : 2 - phase;
    return t * t * (3 - 2 * t);
}

void SeasonalBackdropView::paintGlow(QPainter& p, double seconds)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double w = pulseWeight(seconds);
    const QPoint at = glowRect().topLeft();
    p.setOpacity(1 - w);
    p.drawImage(at, glowImage(false, dpr));
    p.setOpacity(w);
    p.drawImage(at, glowImage(true, dpr));
    p.setOpacity(1);
}

// --- painting

void SeasonalBackdropView::paintBackdrop(QPainter& p, const QRect& dirty)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    paintStaticLayer(p, dirty, dpr);
    const double seconds = clockSeconds();
    if (m_theme == ShopTheme::nordicSnow)
        paintSnow(p, dirty, seconds);
    else if (m_theme == ShopTheme::cozyFireplace && dirty.intersects(glowRect()))
        paintGlow(p, seconds);
    if (m_fade.value() > 0 && !m_fadeFrom.isNull()) {
        p.setOpacity(m_fade.value());
        p.drawPixmap(QPointF(0, 0), m_fadeFrom);
        p.setOpacity(1);
    }
    keepWindowPicturesForNow();
}

void SeasonalBackdropView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    paintBackdrop(p, event->rect());
}

} // namespace halvane
