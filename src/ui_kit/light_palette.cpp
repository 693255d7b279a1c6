/*
 * Builds a palette from a table of roles, each with one colour for use and one for the disabled
 * state. The caller's window colour also fills several disabled surfaces, so disabled fields and
 * buttons merge into the window.
 */
#include "ui_kit/light_palette.h"

namespace halvane {

namespace {

// There is no inactive colour here: that group repeats the active one.
struct RoleColor {
    QPalette::ColorRole role;
    QColor active;
    QColor disabled;
};

} // namespace

QPalette lightPalette(const QColor& window)
{
    const QColor text(0x1d, 0x1d, 0x1f);
    const QColor dimText(0x8e, 0x8e, 0x93);
    const QColor accent(0x0a, 0x84, 0xff);
    // Disabled highlighted text stays dark because the disabled highlight is a light grey, on
    // which the white of the active state would hardly show.
    const RoleColor roles[] = {
        {QPalette::Window, window, window},
        {QPalette::WindowText, text, dimText},
        {QPalette::Base, Qt::white, window},
        {QPalette::AlternateBase, QColor(0xf2, 0xf2, 0xf7), window},
        {QPalette::ToolTipBase, QColor(0xff, 0xff, 0xf0), QColor(0xff, 0xff, 0xf0)},
        {QPalette::ToolTipText, text, dimText},
        {QPalette::PlaceholderText, dimText, dimText},
        {QPalette::Text, text, dimText},
        {QPalette::Button, QColor(0xf7, 0xf7, 0xfa), window},
        {QPalette::ButtonText, text, dimText},
        {QPalette::BrightText, Qt::white, Qt::white},
        {QPalette::Light, Qt::white, Qt::white},
        {QPalette::Midlight, QColor(0xe5, 0xe5, 0xea), QColor(0xe5, 0xe5, 0xea)},
        {QPalette::Mid, QColor(0xc7, 0xc7, 0xcc), QColor(0xc7, 0xc7, 0xcc)},
        {QPalette::Dark, QColor(0x8e, 0x8e, 0x93), QColor(0x8e, 0x8e, 0x93)},
        {QPalette::Shadow, QColor(0x3a, 0x3a, 0x3c), QColor(0x3a, 0x3a, 0x3c)},
        {QPalette::Highlight, accent, QColor(0xd1, 0xd1, 0xd6)},
        {QPalette::HighlightedText, Qt::white, text},
        {QPalette::Link, accent, dimText},
        {QPalette::LinkVisited, QColor(0x5e, 0x5c, 0xe6), dimText},
    };
    QPalette palette;
    for (const RoleColor& entry : roles) {
        palette.setColor(QPalette::Active, entry.role, entry.active);
        // A window that loses focus therefore keeps its colours, selection included.
        palette.setColor(QPalette::Inactive, entry.role, entry.active);
        palette.setColor(QPalette::Disabled, entry.role, entry.disabled);
    }
    return palette;
}

} // namespace halvane
