#pragma once

#include <QString>

namespace halvane {

// The names of the notifications through which the widget's menus and keys
// reach the windows (AppNotifications, posted without an object).
namespace WidgetNotifications {

// Turns the widget card over (observed by the widget root view).
inline const QString toggleCardFlip = QStringLiteral("Spindara.toggleCardFlip");
// Hides the widget panel; the application keeps running.
inline const QString hideWidgetWindow = QStringLiteral("Spindara.hideWidgetWindow");
// Opens the settings window, or brings it forward.
inline const QString openSettingsWindow = QStringLiteral("Spindara.openSettingsWindow");
// Shows the record shop window (which hides the widget).
inline const QString openRecordShopWindow = QStringLiteral("Spindara.openRecordShopWindow");

} // namespace WidgetNotifications

} // namespace halvane
