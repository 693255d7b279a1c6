/*
 * Turns the current settings into a list of menu entries, each holding its text, state and the
 * function to run when chosen. entries() fixes the order and calls the submenu builders, which
 * read a raw setting, settle on a current value and let rowsFor() make one row per choice. Texts
 * and ticks are a snapshot, so a changed setting needs a new list. The functions, however, work on
 * the live settings object through a reference, so it must outlive both the model and the entries
 * it returned.
 */
#include "app/status_menu_model.h"

#include "library/widget_settings.h"
#include "model/widget_settings_enums.h"
#include "platform/app_notifications.h"

namespace halvane {

namespace {

// Stores `raw` through `store`, then announces the change so that the
// widget re-applies its layer and size and the views redraw.
std::function<void()> storeRow(WidgetSettings& settings, void (WidgetSettings::*store)(const QString&),
                               const QString& raw)
{
    // The raw value and setter are copied into the function, so the row can be chosen long after
    // this call; only the settings are held by reference.
    return [&settings, store, raw] {
        (settings.*store)(raw);
        // Emitted after the setter, so that listeners read the new value.
        Q_EMIT settings.changed();
    };
}

// The raw value is both the row's label and what gets stored. A current value that is not among
// the cases leaves every row unticked.
template <typename E>
QList<StatusMenuRow> rowsFor(WidgetSettings& settings, const QList<E>& cases, E current,
                             void (WidgetSettings::*store)(const QString&))
{
    QList<StatusMenuRow> rows;
    for (const E value : cases)
        rows.append({rawValue(value), value == current, storeRow(settings, store, rawValue(value))});
    return rows;
}

// Calling an empty std::function throws, so the wrapper tests it at each call; the result can
// always be called.
std::function<void()> orNothing(const std::function<void()>& action)
{
    return [action] {
        if (action)
            action();
    };
}

} // namespace

StatusMenuModel::StatusMenuModel(WidgetSettings& settings, Actions actions)
    : m_settings(settings)
    , m_actions(std::move(actions))
{
}

StatusMenuEntry StatusMenuModel::button(const QString& text, std::function<void()> action,
                                        const QKeySequence& shortcut)
{
    StatusMenuEntry entry;
    entry.kind = StatusMenuEntry::Kind::button;
    entry.text = text;
    entry.shortcut = shortcut;
    entry.action = orNothing(action);
    return entry;
}

StatusMenuEntry StatusMenuModel::layerMenu() const
{
    // Only the exact desktop value selects desktop; an empty or unknown raw value ticks floating.
    const WindowLayerMode current = m_settings.layerRaw() == rawValue(WindowLayerMode::desktop)
        ? WindowLayerMode::desktop
        : WindowLayerMode::floating;
    StatusMenuEntry entry;
    entry.kind = StatusMenuEntry::Kind::submenu;
    entry.text = QStringLiteral("窗口位置");
    entry.rows = rowsFor(m_settings, {WindowLayerMode::floating, WindowLayerMode::desktop}, current,
                         &WidgetSettings::setLayerRaw);
    return entry;
}

StatusMenuEntry StatusMenuModel::styleMenu() const
{
    // A raw value that does not parse falls back to halvane. One that parses but has no row below
    // leaves the submenu without a tick.
    const WidgetTheme current = enumFromRaw<WidgetTheme>(m_settings.themeRaw()).value_or(WidgetTheme::halvane);
    StatusMenuEntry entry;
    entry.kind = StatusMenuEntry::Kind::submenu;
    entry.text = QStringLiteral("组件样式");
    // The vinyl style is not offered here.
    entry.rows = rowsFor(m_settings, {WidgetTheme::halvane, WidgetTheme::compact, WidgetTheme::notch}, current,
                         &WidgetSettings::setThemeRaw);
    return entry;
}

StatusMenuEntry StatusMenuModel::sourceMenu() const
{
    // An unreadable raw value is shown as automatic detection; the stored setting is not changed
    // by that.
    const SourcePreference current =
        enumFromRaw<SourcePreference>(m_settings.sourcePrefRaw()).value_or(SourcePreference::autoDetect);
    StatusMenuEntry entry;
    entry.kind = StatusMenuEntry::Kind::submenu;
    entry.text = QStringLiteral("音源模式");
    entry.rows = rowsFor(m_settings, allCases<SourcePreference>(), current, &WidgetSettings::setSourcePrefRaw);
    // The Music app and the Spotify app are followed only through a script
    // runner: without one their rows stay on view, marked, and choose nothing.
    const bool scripted = !m_actions.scriptedPlayersAvailable || m_actions.scriptedPlayersAvailable();
    // An empty scriptedPlayersAvailable counts as available, so it is tested before it is called.
    if (!scripted) {
        for (StatusMenuRow& row : entry.rows) {
            // A row keeps no enum value, so it is recognised by its text. This works because
            // rowsFor() uses the raw value as the label, and the comparison comes before the
            // suffix is added.
            if (row.text == rawValue(SourcePreference::appleMusic) || row.text == rawValue(SourcePreference::spotify)) {
                row.text += kUnavailableSuffix;
                row.available = false;
                // Replaced as well as marked, so that calling it stores nothing. The tick is left
                // alone: a source that is already current stays ticked.
                row.choose = [] {};
            }
        }
    }
    return entry;
}

QList<StatusMenuEntry> StatusMenuModel::entries() const
{
    // One separator value is appended wherever a line is needed, as the list stores copies.
    StatusMenuEntry separator;
    separator.kind = StatusMenuEntry::Kind::separator;
    QList<StatusMenuEntry> entries;
    entries.append(button(QStringLiteral("回到主界面"), m_actions.showShop, QKeySequence(Qt::CTRL | Qt::Key_L)));
    entries.append(separator);
    entries.append(button(QStringLiteral("显示并聚焦桌面挂件"), m_actions.showWidget));
    entries.append(button(QStringLiteral("收起到系统托盘"), m_actions.collapseWidget));
    entries.append(separator);
    // The island has no layer of its own to choose.
    if (m_settings.themeRaw() != rawValue(WidgetTheme::notch))
        entries.append(layerMenu());
    entries.append(styleMenu());
    entries.append(sourceMenu());
    entries.append(separator);
    // Unlike the other buttons this one uses no Actions member: it posts an application-wide
    // notification, which a listener must pick up.
    entries.append(button(QStringLiteral("翻转查看完整歌词 (双击卡片 / F)"),
                          [] { AppNotifications::shared().post(QStringLiteral("Spindara.toggleCardFlip")); }));

    StatusMenuEntry flipSound;
    flipSound.kind = StatusMenuEntry::Kind::toggle;
    flipSound.text = QStringLiteral("翻唱片纸质摩擦音效");
    flipSound.checked = m_settings.enableFlipSound();
    // Reads the setting when clicked, not the entry's checked value, so an entry built earlier
    // still flips the state as it is then.
    flipSound.action = [&settings = m_settings] { settings.setEnableFlipSound(!settings.enableFlipSound()); };
    entries.append(flipSound);

    entries.append(button(QStringLiteral("系统设置"), m_actions.openSettings));
    entries.append(separator);
    entries.append(button(QStringLiteral("退出 Halvane"), m_actions.quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    return entries;
}

} // namespace halvane
