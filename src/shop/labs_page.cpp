/*
 * Joins the fixed labs path to the shared website address functions; when these yield no address,
 * open() returns without calling the workspace.
 */
#include "shop/labs_page.h"

#include "platform/website_page.h"
#include "platform/workspace.h"

namespace halvane::LabsPage {

std::optional<QUrl> url(const QString& siteBase, const std::optional<QString>& anchor)
{
    return WebsitePage::url(siteBase, QString::fromLatin1(kPath), anchor);
}

std::optional<QUrl> configuredUrl(const std::optional<QString>& anchor)
{
    return WebsitePage::configuredUrl(QString::fromLatin1(kPath), anchor);
}

void open(Workspace& workspace, const std::optional<QString>& anchor)
{
    if (const std::optional<QUrl> page = configuredUrl(anchor))
        workspace.openURL(*page);
}

} // namespace halvane::LabsPage
