/*
 * Draws a round button and, when it is clicked, runs a menu whose entries are built from the
 * stored settings. A click reaches `popMenu` through the event queue; it fills a temporary menu
 * from `menuItems` and hands the chosen entry to `m_commands`. Painting is split in two:
 * `paintButton` draws the disc itself, while the static `paintShadow` needs no instance and takes
 * its opacity from the caller.
 */
#include "widget/widget_quick_menu_button.h"

#include "library/widget_settings.h"
#include "ui_kit/color_scheme.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "widget/widget_menu_builder.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSystemTrayIcon>

namespace halvane {

namespace {

constexpr double kFillOpacity = 0.54;
constexpr double kRingOpacity = 0.36;
constexpr double kRingWidth = 0.9;
constexpr double kSymbolSize = 12;
constexpr double kShadowOpacity = 0.35;
constexpr double kShadowRadius = 5;
constexpr double kShadowOffsetY = 2;

} // namespace

// `settings` is kept by reference and read at each opening of the menu, so it must outlive the
// button.
WidgetQuickMenuButton::WidgetQuickMenuButton(WidgetSettings& settings, std::function<void()> onFlipCard,
                                             QWidget* parent)
    : PaintedButton(parent)
    , m_settings(settings)
    , m_commands(settings, std::move(onFlipCard), [] { QCoreApplication::quit(); })
{
    setFixedSize(kSide, kSide);
    setHitShape(HitShape::Circle);
    setToolTipText(kToolTip);
    setCursor(Qt::PointingHandCursor);
    // Queued: the menu's loop never runs inside this button's mouse handling.
    connect(this, &PaintedButton::clicked, this, &WidgetQuickMenuButton::popMenu, Qt::QueuedConnection);
}

void WidgetQuickMenuButton::setOpacity(double opacity)
{
    // An unchanged value schedules no repaint.
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

// Built afresh on each call, so a changed style, layer or system tray shows at the next opening.
QList<WidgetMenuEntry> WidgetQuickMenuButton::menuItems() const
{
    return buildWidgetMenu(WidgetMenuKind::quick, m_settings.themeRaw(), m_settings.layerRaw(),
                           QSystemTrayIcon::isSystemTrayAvailable());
}

void WidgetQuickMenuButton::popMenu()
{
    // The menu is not this button's child, and the button is watched while
    // the menu runs: whatever an entry does to the card, nothing here is
    // deleted twice or used after it has gone.
    QPointer<WidgetQuickMenuButton> self(this);
    QMenu menu;
    fillWidgetMenu(menu, menuItems(), [self](const WidgetMenuEntry& entry) {
        if (self)
            self->m_commands.run(entry);
    });
    // Blocks until the menu closes; the point is the button's bottom left corner.
    menu.exec(mapToGlobal(QPoint(0, height())));
    if (self)
        Q_EMIT self->menuClosed();
}

void WidgetQuickMenuButton::paintShadow(QPainter& painter, const QRectF& buttonRect, double opacity)
{
    if (opacity <= 0)
        return;
    painter.save();
    // Multiplied in, so a fade already set on the caller's painter still counts: 0.5 under 0.5
    // gives 0.25.
    painter.setOpacity(painter.opacity() * opacity);
    // Half the width as corner radius makes the shadow round only for a square rect: 13 for a side
    // of 26.
    ShadowCache::shared().drawShadow(painter, buttonRect, buttonRect.width() / 2,
                                     QColor::fromRgbF(0, 0, 0, kShadowOpacity), kShadowRadius, {0, kShadowOffsetY});
    painter.restore();
}

void WidgetQuickMenuButton::paintButton(QPainter& painter, const QRectF& bounds, State)
{
    if (m_opacity <= 0)
        return;
    painter.setOpacity(m_opacity);
    QPainterPath circle;
    circle.addEllipse(bounds);
    paintMaterial(painter, circle, Material::UltraThin, true);
    painter.fillPath(circle, QColor::fromRgbF(0, 0, 0, kFillOpacity));
    // A pen straddles its path, so moving the ring in by 0.45 keeps its outer edge within
    // `bounds`.
    const double inset = kRingWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, kRingOpacity), kRingWidth));
    painter.drawEllipse(bounds.adjusted(inset, inset, -inset, -inset));
    drawSymbol(painter, Symbol::Ellipsis, bounds.center(), kSymbolSize, QFont::Bold, Qt::white);
}

} // namespace halvane
