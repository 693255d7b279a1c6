#include "platform/workspace.h"

#include <QDesktopServices>

namespace halvane {

Workspace& Workspace::shared()
{
    static LinuxWorkspace* workspace = new LinuxWorkspace;
    return *workspace;
}

bool LinuxWorkspace::openURL(const QUrl& url)
{
    // Only web and local addresses are handed to the desktop.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file"))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace halvane
