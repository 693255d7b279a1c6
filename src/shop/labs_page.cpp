#include "shop/labs_page.h"

#include "platform/service_endpoints.h"
#include "platform/workspace.h"

namespace halvane::LabsPage {

std::optional<QUrl> url(const QString& siteBase, const std::optional<QString>& anchor)
{
    const QUrl site(siteBase, QUrl::StrictMode);
    if (!site.isValid() || site.scheme() != QLatin1String("https") || site.host().isEmpty())
        return std::nullopt;
    // Only the scheme, host and port of the site are taken; user info, path,
    // query and fragment of the setting are dropped.
    QUrl page;
    page.setScheme(QStringLiteral("https"));
    page.setHost(site.host());
    page.setPort(site.port());
    page.setPath(QString::fromLatin1(kPath));
    if (anchor)
        page.setFragment(*anchor, QUrl::DecodedMode);
    if (!page.isValid())
        return std::nullopt;
    return page;
}

std::optional<QUrl> configuredUrl(const std::optional<QString>& anchor)
{
    return url(ServiceEndpoints::base(ServiceEndpoints::Service::Website), anchor);
}

void open(Workspace& workspace, const std::optional<QString>& anchor)
{
    if (const std::optional<QUrl> page = configuredUrl(anchor))
        workspace.openURL(*page);
}

} // namespace halvane::LabsPage
