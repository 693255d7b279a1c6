#pragma once

#include "platform/scheduler.h"
#include "model/shop_theme.h"
#include "shop/snow_flakes.h"
#include "ui_kit/animated_value.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace halvane {

class Clock;

// The shop's backdrop behind every page: the sky gradient and glow of the
// theme, the falling snow of the winter night, the breathing hearth and
// the fairy lights of the fireplace. Takes no clicks.
//
// Static layers (gradients, glows, the wire and bulbs) are painted once per
// (size, theme, accent, device pixel ratio) into a cached picture. The
// gradient-only themes paint theirs at a fraction of the pixels; until the
// window-sized copy is scaled up on a worker, paints scale that small one
// themselves, so a first frame does not wait for a window of pixels. The snow
// redraws only the rectangles its flakes leave and enter, at up to 30
// frames a second; the hearth redraws only its own glow, blending two
// pre-blurred extremes of its pulse. Snow and pulse follow the given Clock
// (seconds since 1 January 2001), so a frozen clock gives a still picture.
// A theme change cross-fades from the previous picture.
//
// A gradient theme's window-sized layer serves the frames of an animation
// over it (a step of the stage repaints the backdrop under the cards); once
// the backdrop has not been painted for kStaticLayerKeptMs it is dropped and
// its memory handed back, and the next paint starts again from the small
// layer, as the first frame does. The picture of a finished cross-fade goes
// with it.
class SeasonalBackdropView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameIntervalMs = 33;
    static constexpr double kPulseSeconds = 3.6;
    static constexpr double kThemeFadeSeconds = 0.35;
    // Far longer than the gaps between the frames of an animation: a step of
    // the stage paints for about a second, so keys pressed up to this much
    // after a step has come to rest keep the layer.
    static constexpr int kStaticLayerKeptMs = 400;

    SeasonalBackdropView(Scheduler& scheduler, Clock& clock, QWidget* parent = nullptr);

    void setTheme(ShopTheme theme, const QString& accentHex);
    ShopTheme theme() const { return m_theme; }
    const QList<FlakeSpec>& flakes() const { return m_flakes; }
    bool isAnimating() const { return m_frames.isActive(); }
    // Whether a window-sized picture (the static layer, or the picture a
    // cross-fade starts from) is held now.
    bool holdsWindowPicture() const { return !m_static.isNull() || !m_fadeFrom.isNull(); }

    // Paints the whole backdrop at the clock's time (the widget's paint).
    void paintBackdrop(QPainter& painter, const QRect& dirty);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double clockSeconds() const;
    void updateTimer();
    void onFrame();
    QString staticKey(qreal dpr) const;
    void paintStaticLayer(QPainter& p, const QRect& dirty, qreal dpr);
    const QImage& reducedLayer(const QString& key, qreal dpr);
    void scaleUpAfterThisFrame(qreal dpr);
    void scaleUpOnWorker(const QString& key, qreal dpr);
    // (Re)starts the countdown to dropWindowPictures.
    void keepWindowPicturesForNow();
    void dropWindowPictures();
    void paintStatic(QPainter& p, const QSizeF& size) const;
    void paintSnow(QPainter& p, const QRect& dirty, double seconds);
    void paintGlow(QPainter& p, double seconds);
    QRect glowRect() const;
    QRegion snowRegion(double seconds) const;
    const QImage& glowImage(bool bright, qreal dpr);
    const QPixmap& flakeSprite(int index, qreal dpr);
    double pulseWeight(double seconds) const;

    Scheduler& m_scheduler;
    Clock& m_clock;
    TimerHandle m_frames;
    TimerHandle m_pictureDrop;
    ShopTheme m_theme = ShopTheme::classic;
    QString m_accentHex = QStringLiteral("#38BDF8");
    QList<FlakeSpec> m_flakes;
    // The window-sized static layer and what it was painted for.
    QImage m_static;
    QString m_staticKey;
    // The gradient themes' layer at a fraction of the pixels, while the
    // window-sized one is not ready, and the worker scaling it up.
    QImage m_reduced;
    QString m_reducedKey;
    QFutureWatcher<QImage>* m_scaling = nullptr;
    bool m_scaleQueued = false;
    QImage m_glow[2];
    qreal m_glowDpr = 0;
    QList<QPixmap> m_flakeSprites;
    qreal m_flakeDpr = 0;
    QRegion m_lastSnow;
    double m_pulseStart = 0;
    QPixmap m_fadeFrom;
    AnimatedValue m_fade{0.0};
};

} // namespace halvane
