/*
 * Builds the controls as ready-wired child widgets: each factory creates a button or meter,
 * connects it to the services and hands it back under the given parent. State flows one way, since
 * painters and callbacks ask the services or settings for it when they run, and clicks go back as
 * calls on the services. The equalizer also listens for style changes, so a tap that stores a new
 * style reaches meters bound to those settings through the settings' own signal.
 */
#include "widget/card_controls.h"

#include "library/widget_settings.h"
#include "ui_kit/painted_button.h"
#include "platform/scheduler.h"
#include "widget/album_card_model.h"
#include "ui_kit/equalizer_bars_view.h"
#include "widget/holdable_flip_button.h"
#include "ui_kit/symbols.h"
#include "widget/widget_services.h"

#include <QPainter>
#include <QPointer>

namespace halvane::CardControls {

namespace {

constexpr double kPausedNudge = 0.8;

} // namespace

QWidget* makePlayPauseButton(WidgetServices& music, PlayButtonLook look, QWidget* parent)
{
    auto* button = new PaintedButton(parent);
    button->setFixedSize(qRound(look.diameter), qRound(look.diameter));
    button->setHitShape(PaintedButton::HitShape::Circle);
    button->setCursor(Qt::PointingHandCursor);
    // The QPointer turns null once the services object is destroyed, so a repaint or click that
    // comes later does nothing instead of following a dangling reference.
    QPointer<WidgetServices> services(&music);
    button->setPainter([services, look](QPainter& painter, const QRectF& bounds, PaintedButton::State) {
        if (!services)
            return;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, float(look.fillOpacity)));
        painter.drawEllipse(bounds);
        if (look.ringOpacity > 0) {
            // A pen is stroked half to each side of its path, so the ellipse is drawn in by half
            // the width: a 0.7 ring moves in 0.35 and stays within the bounds.
            const double inset = look.ringWidth / 2;
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(look.ringOpacity)), look.ringWidth));
            painter.drawEllipse(bounds.adjusted(inset, inset, -inset, -inset));
        }
        const bool playing = services->isPlaying();
        const QPointF centre = bounds.center() + QPointF(playing ? 0 : kPausedNudge, 0);
        drawSymbol(painter, playing ? Symbol::PauseFill : Symbol::PlayFill, centre, look.symbolSize, QFont::Bold,
                   Qt::white);
    });
    QObject::connect(button, &PaintedButton::clicked, &music, [services] {
        if (services)
            services->togglePlayPause();
    });
    // The painter reads isPlaying() as it draws, so a plain repaint is enough to swap the symbol.
    QObject::connect(&music, &WidgetServices::nowPlayingChanged, button, qOverload<>(&QWidget::update));
    return button;
}

QWidget* makeHoldFlipButton(WidgetServices& music, int direction, double iconSize, double hitSize, QWidget* parent)
{
    QPointer<WidgetServices> services(&music);
    HoldFlipActions actions{
        [services](int delta) {
            if (services)
                services->step(delta, false, true);
        },
        [services](int delta) {
            if (services)
                services->beginHoldFlip(delta);
        },
        [services] {
            if (services)
                services->endHoldFlip();
        },
    };
    // Only a positive direction gives the forward symbol; zero would count as backward.
    const QString symbol = direction > 0 ? QStringLiteral("forward.end.fill") : QStringLiteral("backward.end.fill");
    auto* button = new HoldableFlipButton(symbol, direction, std::move(actions), iconSize, hitSize,
                                          music.scheduler(), parent);
    button->setFixedSize(qRound(hitSize), qRound(hitSize));
    return button;
}

EqualizerBarsView* makeEqualizer(WidgetServices& music, EqualizerSpec spec, QWidget* parent)
{
    const bool playing = spec.playing && spec.playing();
    // The style is read afresh on each call, so the one lambda serves both the first value and
    // later changes.
    const auto storedStyle = [settings = spec.style] {
        return settings ? AlbumCardModel::eqStyleFromRaw(settings->eqStyleRaw()) : EqualizerStyle::classicMP3;
    };
    auto* bars = new EqualizerBarsView(playing, storedStyle(), spec.onTap, music.scheduler(), parent);
    bars->setPaintScale(spec.paintScale);
    if (spec.primary.isValid())
        bars->setPrimaryColor(spec.primary);
    // An unset callback counts as not playing. With bars as the context object, the connection
    // ends when the meter is destroyed.
    QObject::connect(&music, &WidgetServices::nowPlayingChanged, bars,
                     [bars, playing = spec.playing] { bars->setPlaying(playing && playing()); });
    if (spec.style) {
        QObject::connect(spec.style, &WidgetSettings::eqStyleRawChanged, bars,
                         [bars, storedStyle] { bars->setStyle(storedStyle()); });
    }
    return bars;
}

void equalizerTapped(WidgetSettings& settings, WidgetServices& music)
{
    const auto next = AlbumCardModel::nextEqStyle(AlbumCardModel::eqStyleFromRaw(settings.eqStyleRaw()));
    settings.setEqStyleRaw(rawValue(next));
    // The new style is stored before this signal goes out, so a listener that reads the setting
    // finds it.
    Q_EMIT settings.changed();
    music.showHUD(AlbumCardModel::eqHudText(next));
}

} // namespace halvane::CardControls
