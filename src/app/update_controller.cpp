/*
 * Gives access to the installed update controller and implements the one that answers a check by
 * handing its page address to the opener.
 */
#include "app/update_controller.h"

#include "platform/installed.h"
#include "platform/logging.h"

#include <QDesktopServices>

namespace halvane {

UpdateController& UpdateController::shared()
{
    return Installed<UpdateController>::require("UpdateController");
}

ReleasesPageUpdateController::ReleasesPageUpdateController(QUrl releasesPage, UrlOpener openUrl)
    : m_releasesPage(std::move(releasesPage))
    , m_openUrl(std::move(openUrl))
{
}

void ReleasesPageUpdateController::checkForUpdates()
{
    // Only a web page is ever opened.
    const QString scheme = m_releasesPage.scheme();
    if (!m_releasesPage.isValid() || (scheme != u"https" && scheme != u"http"))
        return;
    if (m_openUrl)
        m_openUrl(m_releasesPage);
}

} // namespace halvane
