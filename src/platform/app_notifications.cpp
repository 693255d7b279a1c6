/*
 * Relays a posted name to whoever is connected, through one shared object created on first use.
 */
#include "platform/app_notifications.h"

namespace halvane {

AppNotifications& AppNotifications::shared()
{
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static AppNotifications* instance = new AppNotifications;
    return *instance;
}

void AppNotifications::post(const QString& name)
{
    Q_EMIT posted(name);
}

} // namespace halvane
