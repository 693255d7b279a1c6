/*
 * Chooses between dark and light from a forced answer or the application palette, and paints
 * shapes with translucent fills. primary() follows isDark(), while the material functions take the
 * flag from their caller and consult neither the override nor the palette.
 */
#include "ui_kit/color_scheme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace halvane {

namespace {

std::optional<bool> g_override;

// A window colour darker than this lightness (0 ... 255) reads as dark.
constexpr int kDarkLightness = 128;

} // namespace

bool ColorScheme::isDarkPalette(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    // Both tests must hold: a window of lightness 100 with text of 60 counts as light.
    return window.lightness() < kDarkLightness && text.lightness() > window.lightness();
}

bool ColorScheme::isDark()
{
    if (g_override)
        return *g_override;
    return isDarkPalette(QGuiApplication::palette());
}

void ColorScheme::setOverride(std::optional<bool> dark)
{
    // Nothing is signalled here; the next isDark() call picks up the change.
    g_override = dark;
}

QColor ColorScheme::primary()
{
    return isDark() ? QColor(Qt::white) : QColor(Qt::black);
}

QColor materialFill(Material material, bool dark)
{
    switch (material) {
    case Material::UltraThin:
        return dark ? QColor(30, 30, 34, 110) : QColor(250, 250, 252, 120);
    case Material::Thin:
        return dark ? QColor(30, 30, 34, 150) : QColor(250, 250, 252, 165);
    case Material::Regular:
        return dark ? QColor(36, 36, 40, 200) : QColor(246, 246, 248, 210);
    case Material::Dark:
        return QColor(18, 18, 22, dark ? 215 : 190);
    }
    // Reached just by a value outside the enumerators, which gets the light Thin fill.
    return QColor(250, 250, 252, 165);
}

void paintMaterial(QPainter& painter, const QPainterPath& shape, Material material, bool dark)
{
    // Keeps the antialiasing hint from leaking into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(shape, materialFill(material, dark));
    QPen edge(dark ? QColor(255, 255, 255, 28) : QColor(255, 255, 255, 90), 1.0);
    painter.strokePath(shape, edge);
    painter.restore();
}

} // namespace halvane
