/*
 * Builds the widget's menus as plain data from the stored style and layer texts, touching no
 * settings and no QMenu. Small helpers make single entries, the two submenu builders mark the
 * current choice, and `buildWidgetMenu` puts the pieces in order for the kind of menu asked for.
 * The marks are worked out at build time, so a menu has to be built again after a setting changes.
 */
#include "widget/widget_menu_model.h"

#include "model/widget_settings_enums.h"
#include "widget/widget_metrics.h"

namespace halvane {

namespace {

using Type = WidgetMenuEntry::Type;
using Command = WidgetMenuCommand;

const QString kOpenShop = QStringLiteral("回到主界面");
const QString kLayerSubmenu = QStringLiteral("窗口位置");
const QString kStyleSubmenu = QStringLiteral("组件样式");
const QString kFlip = QStringLiteral("翻转查看完整歌词 (双击卡片 / F)");
const QString kBackToFloating = QStringLiteral("切回窗口置顶");
const QString kHide = QStringLiteral("收起到系统托盘");
const QString kSettings = QStringLiteral("系统设置");
const QString kQuit = QStringLiteral("退出 Halvane");

WidgetMenuEntry entry(Type type, const QString& text, Command command = Command::none)
{
    WidgetMenuEntry made;
    made.type = type;
    made.text = text;
    made.command = command;
    return made;
}

WidgetMenuEntry button(const QString& text, Command command)
{
    return entry(Type::button, text, command);
}

WidgetMenuEntry separator()
{
    return entry(Type::separator, QString());
}

// The raw text serves as both label and stored value. The non-empty value is also what makes
// `fillWidgetMenu` draw the row as a choice with a tick instead of a plain action.
WidgetMenuEntry row(const QString& raw, Command command, bool checked)
{
    WidgetMenuEntry made = entry(Type::button, raw, command);
    made.value = raw;
    made.checked = checked;
    return made;
}

WindowLayerMode currentLayer(const QString& layerRaw)
{
    // Unknown text falls back to floating, as in `widgetLayerFor`, so one layer row is ticked
    // whatever is stored.
    return layerRaw == rawValue(WindowLayerMode::desktop) ? WindowLayerMode::desktop : WindowLayerMode::floating;
}

WidgetMenuEntry layerSubmenu(const QString& layerRaw)
{
    WidgetMenuEntry submenu = entry(Type::submenu, kLayerSubmenu);
    const WindowLayerMode current = currentLayer(layerRaw);
    for (const WindowLayerMode mode : {WindowLayerMode::floating, WindowLayerMode::desktop})
        submenu.rows.append(row(rawValue(mode), Command::setWindowLayer, mode == current));
    return submenu;
}

WidgetMenuEntry styleSubmenu(const QString& themeRaw)
{
    WidgetMenuEntry submenu = entry(Type::submenu, kStyleSubmenu);
    // Text that names no style resolves to halvane, so that row gets the tick.
    const WidgetTheme current = WidgetMetrics::themeFromRaw(themeRaw);
    for (const WidgetTheme theme : {WidgetTheme::halvane, WidgetTheme::compact, WidgetTheme::notch})
        submenu.rows.append(row(rawValue(theme), Command::setWidgetTheme, theme == current));
    return submenu;
}

} // namespace

QList<WidgetMenuEntry> buildWidgetMenu(WidgetMenuKind kind, const QString& themeRaw, const QString& layerRaw,
                                       bool trayAvailable)
{
    // Compares the parsed style, not the text, so unknown text is treated as the album card and
    // keeps its layer submenu.
    const bool isNotch = WidgetMetrics::themeFromRaw(themeRaw) == WidgetTheme::notch;
    QList<WidgetMenuEntry> entries{button(kOpenShop, Command::openRecordShop), separator()};
    if (kind == WidgetMenuKind::quick) {
        entries.append(styleSubmenu(themeRaw));
        entries.append(layerSubmenu(layerRaw));
    } else {
        if (!isNotch)
            entries.append(layerSubmenu(layerRaw));
        entries.append(styleSubmenu(themeRaw));
    }
    // The toggle names the layer it leads to: stored desktop shows the back-to-floating text,
    // anything else shows the desktop layer's raw text. It carries no value, so it is drawn as a
    // plain action.
    const bool onDesktop = currentLayer(layerRaw) == WindowLayerMode::desktop;
    entries.append({separator(), button(kFlip, Command::flipCard), separator(),
                    button(onDesktop ? kBackToFloating : rawValue(WindowLayerMode::desktop),
                           Command::toggleWindowLayer)});
    if (trayAvailable)
        entries.append(button(kHide, Command::hideWidget));
    // Settings follows the hide entry with no separator between, so leaving that entry out never
    // puts two separators side by side.
    entries.append({button(kSettings, Command::openSettings), separator(), button(kQuit, Command::quit)});
    return entries;
}

} // namespace halvane
