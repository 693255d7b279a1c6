#include "platform/website_page.h"

#include "platform/service_endpoints.h"

namespace halvane::WebsitePage {

std::optional<QUrl> url(const QString& siteBase, const QString& path, const std::optional<QString>& anchor)
{
    const QUrl site(siteBase, QUrl::StrictMode);
    const QString scheme = site.scheme();
    if (!site.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || site.host().isEmpty())
        return std::nullopt;
    QUrl page;
    page.setScheme(scheme);
    page.setHost(site.host());
    page.setPort(site.port());
    page.setPath(path);
    if (anchor)
        page.setFragment(*anchor, QUrl::DecodedMode);
    if (!page.isValid())
        return std::nullopt;
    return page;
}

std::optional<QUrl> configuredUrl(const QString& path, const std::optional<QString>& anchor)
{
    return url(ServiceEndpoints::base(ServiceEndpoints::Service::Website), path, anchor);
}

} // namespace halvane::WebsitePage
