#pragma once

#include <QColor>

#include <optional>

class QPainter;
class QPainterPath;
class QPalette;

namespace halvane {

// Light or dark appearance, inferred from the palette (Qt 6.4 has no
// colour-scheme query).
//
// Use: `ColorScheme::isDark()` when painting; `ColorScheme::primary()` is
// the "primary" foreground (black on light, white on dark). Tests fix the
// answer with `ColorScheme::setOverride(true/false)` and clear it with
// `setOverride(std::nullopt)`. Views repaint on QEvent::PaletteChange.
class ColorScheme final {
public:
    static bool isDarkPalette(const QPalette& palette);
    // The override when set, else the application palette.
    static bool isDark();
    static void setOverride(std::optional<bool> dark);
    static QColor primary();
};

// The translucent materials that stand in for a blurred window background:
// tinted fills with a faint edge.
enum class Material { UltraThin, Thin, Regular, Dark };

QColor materialFill(Material material, bool dark);
void paintMaterial(QPainter& painter, const QPainterPath& shape, Material material, bool dark);

} // namespace halvane
