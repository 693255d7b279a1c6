#include "widget/widget_menu_model.h"

#include "library/widget_settings_enums.h"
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
const QString kHide = QStringLiteral("收起到顶部菜单栏");
const QString kSettings = QStringLiteral("系统设置");
const QString kQuit = QStringLiteral("退出 Halvane");

WidgetMenuEntry button(const QString& text, Command command)
{
    return {.type = Type::button, .text = text, .command = command};
}

WidgetMenuEntry separator()
{
    return {.type = Type::separator};
}

WindowLayerMode currentLayer(const QString& layerRaw)
{
    return layerRaw == rawValue(WindowLayerMode::desktop) ? WindowLayerMode::desktop : WindowLayerMode::floating;
}

WidgetMenuEntry layerSubmenu(const QString& layerRaw)
{
    WidgetMenuEntry submenu{.type = Type::submenu, .text = kLayerSubmenu};
    const WindowLayerMode current = currentLayer(layerRaw);
    for (const WindowLayerMode mode : {WindowLayerMode::floating, WindowLayerMode::desktop}) {
        const QString raw = rawValue(mode);
        submenu.rows.append({.type = Type::button, .text = raw, .command = Command::setWindowLayer,
                             .value = raw, .checked = mode == current});
    }
    return submenu;
}

WidgetMenuEntry styleSubmenu(const QString& themeRaw)
{
    WidgetMenuEntry submenu{.type = Type::submenu, .text = kStyleSubmenu};
    const WidgetTheme current = WidgetMetrics::themeFromRaw(themeRaw);
    for (const WidgetTheme theme : {WidgetTheme::halvane, WidgetTheme::compact, WidgetTheme::notch}) {
        const QString raw = rawValue(theme);
        submenu.rows.append({.type = Type::button, .text = raw, .command = Command::setWidgetTheme,
                             .value = raw, .checked = theme == current});
    }
    return submenu;
}

} // namespace

QList<WidgetMenuEntry> buildWidgetMenu(WidgetMenuKind kind, const QString& themeRaw, const QString& layerRaw)
{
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
    const bool onDesktop = currentLayer(layerRaw) == WindowLayerMode::desktop;
    entries.append({separator(), button(kFlip, Command::flipCard), separator(),
                    button(onDesktop ? kBackToFloating : rawValue(WindowLayerMode::desktop),
                           Command::toggleWindowLayer),
                    button(kHide, Command::hideWidget), button(kSettings, Command::openSettings), separator(),
                    button(kQuit, Command::quit)});
    return entries;
}

} // namespace halvane
