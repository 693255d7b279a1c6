#include "widget/card_controls.h"

#include "library/widget_settings.h"
#include "ui_kit/painted_button.h"
#include "widget/album_card_model.h"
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
    QPointer<WidgetServices> services(&music);
    button->setPainter([services, look](QPainter& painter, const QRectF& bounds, PaintedButton::State) {
        if (!services)
            return;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, float(look.fillOpacity)));
        painter.drawEllipse(bounds);
        if (look.ringOpacity > 0) {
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
    QObject::connect(&music, &WidgetServices::nowPlayingChanged, button, qOverload<>(&QWidget::update));
    return button;
}

// TODO(hold button): replace with HoldableFlipButton once it is on main;
// until then a tap steps one record and holding does nothing more.
QWidget* makeHoldFlipButton(WidgetServices& music, int direction, double iconSize, double hitSize, QWidget* parent)
{
    auto* button = new PaintedButton(parent);
    button->setFixedSize(qRound(hitSize), qRound(hitSize));
    button->setHitShape(PaintedButton::HitShape::Circle);
    button->setToolTipText(direction > 0 ? QStringLiteral("轻点下一首 / 长按快速翻唱片")
                                         : QStringLiteral("轻点上一首 / 长按快速翻唱片"));
    const Symbol symbol = direction > 0 ? Symbol::ForwardEndFill : Symbol::BackwardEndFill;
    button->setPainter([symbol, iconSize](QPainter& painter, const QRectF& bounds, PaintedButton::State state) {
        if (state.pressed) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.28f));
            painter.drawEllipse(bounds);
        }
        drawSymbol(painter, symbol, bounds.center(), iconSize, QFont::DemiBold, QColor::fromRgbF(1, 1, 1, 0.92f));
    });
    QPointer<WidgetServices> services(&music);
    QObject::connect(button, &PaintedButton::clicked, &music, [services, direction] {
        if (services)
            services->step(direction, false, true);
    });
    return button;
}

// TODO(equalizer): replace with EqualizerBarsView once it is on main; until
// then three still bars in the stored style.
QWidget* makeEqualizer(WidgetServices& music, EqualizerSpec spec, QWidget* parent)
{
    auto* bars = new PaintedButton(parent);
    bars->setFixedSize(26, 23);
    bars->setPainter([spec](QPainter& painter, const QRectF& bounds, PaintedButton::State) {
        painter.translate(bounds.center());
        painter.scale(spec.paintScale, spec.paintScale);
        painter.translate(-bounds.center());
        const bool playing = spec.playing && spec.playing();
        const bool mono = spec.style && spec.style() == EqualizerStyle::monochrome;
        painter.setOpacity(playing ? 1.0 : 0.45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mono ? QColor(0x0E, 0xA5, 0xE9) : QColor(0x22, 0xC5, 0x5E));
        const double heights[] = {playing ? 9.25 : 3.5, playing ? 14.21 : 3.5, playing ? 3.98 : 3.5};
        for (int i = 0; i < 3; ++i)
            painter.drawRoundedRect(QRectF(bounds.left() + 6 + 5.5 * i, bounds.bottom() - 4 - heights[i], 3, heights[i]),
                                    1.5, 1.5);
    });
    if (spec.onTap)
        QObject::connect(bars, &PaintedButton::clicked, bars, spec.onTap);
    QObject::connect(&music, &WidgetServices::nowPlayingChanged, bars, qOverload<>(&QWidget::update));
    return bars;
}

void equalizerTapped(WidgetSettings& settings, WidgetServices& music)
{
    const auto next = AlbumCardModel::nextEqStyle(AlbumCardModel::eqStyleFromRaw(settings.eqStyleRaw()));
    settings.setEqStyleRaw(rawValue(next));
    Q_EMIT settings.changed();
    music.showHUD(AlbumCardModel::eqHudText(next));
}

} // namespace halvane::CardControls
