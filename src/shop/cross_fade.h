#pragma once

#include "ui_kit/animated_value.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>

class QGraphicsOpacityEffect;
class QWidget;

namespace halvane {

// A cross-fade between what a widget showed and what it shows next, for
// views whose content includes child widgets (which a painter-only
// transition cannot fade).
//
// Use: keep one per faded widget, `CrossFade m_fade{widget};`; call
// `begin(curve)` (or `begin(spring)`) just BEFORE changing the content. The
// old look is grabbed into a pixmap that a sibling overlay paints fading out
// while the widget itself (children included) fades in. A widget hidden at
// begin fades in from nothing; a widget hidden by the change leaves only the
// fading picture. `begin(spring, leaving)` grabs another widget as the old
// look (a page replacing a page). With animations off nothing happens.
class CrossFade final : public QObject {
    Q_OBJECT
public:
    explicit CrossFade(QWidget* widget);
    ~CrossFade() override;

    void begin(EaseCurve curve, QWidget* leaving = nullptr);
    void begin(Spring::Params spring, QWidget* leaving = nullptr);

    bool isRunning() const { return m_progress.isAnimating(); }
    // 0 ... 1: how far the new look has come in (1 when idle).
    double progress() const;

private:
    class Overlay;

    bool start(QWidget* leaving);
    void apply();

    QWidget* m_widget;
    QPointer<Overlay> m_overlay;
    QGraphicsOpacityEffect* m_effect = nullptr;
    AnimatedValue m_progress{1.0};
};

} // namespace halvane
