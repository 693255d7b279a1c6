#include "platform/workspace.h"

#include <QDesktopServices>
#include <QProcess>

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
    // A browser of the user's (or a test's) choosing: the executable gets
    // the address as its one argument.
    const QString opener = qEnvironmentVariable(kUrlOpenerVariable);
    if (!opener.isEmpty())
        return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
    return QDesktopServices::openUrl(url);
}

} // namespace halvane
